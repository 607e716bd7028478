# world_bench: frame cost of the mall world (civilian and traffic behaviours, physics, crowd) in a corridor
# with 50 to 400 civilians and 10 to 40 traffic cars, per frame and per agent.
add_executable(world_bench ${CMAKE_CURRENT_LIST_DIR}/world_bench.cpp)
target_link_libraries(world_bench PRIVATE mallcart_app benchmark::benchmark mallcart_warnings)
target_compile_definitions(world_bench PRIVATE MALLCART_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
