list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/world_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_counters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/civilian_behaviour_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/civilian_collision_detector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vehicle_detector_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/civilians_point_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/civilian_test_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/traffic_car_scripts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/barrier_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/texture_offset_moving.cpp
  ${CMAKE_CURRENT_LIST_DIR}/auto_rotate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ambience_manager_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mesh_combiner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ik_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register.cpp)
