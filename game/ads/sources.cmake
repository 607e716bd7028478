list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/progression_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/device_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admob_rewarded_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tov_game_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ad_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
