# physics_bench: cost of one fixed physics step with 50 / 100 / 200 moving bodies and 20 triggers, through the
# scene components (transform sync, events, reactions) and through the bare simulation.
add_executable(physics_bench ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp)
target_link_libraries(physics_bench PRIVATE engine::physics engine::setup benchmark::benchmark mallcart_warnings)
