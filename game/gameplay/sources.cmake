list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/level_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_data_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/play_status_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/passenger_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_parking_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shopper_wait_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shopper_wait_countdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shopper_time_wait_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_handler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shopper_new_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_counter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
