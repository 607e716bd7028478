list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/level_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_typer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue_change_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_up_down_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
