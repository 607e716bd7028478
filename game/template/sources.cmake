list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/template_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_manager_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_next_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_zone_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_spawn_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
