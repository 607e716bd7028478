list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/level_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_typer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue_change_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_up_down_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_menu_controller_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_selection_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/level_selection_controller_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_view_clamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consent_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
