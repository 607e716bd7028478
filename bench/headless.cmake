# headless_bench: simulated seconds per wall second of the headless runner with the autopilot playing a level.
add_executable(headless_bench ${CMAKE_CURRENT_LIST_DIR}/headless_bench.cpp ${MALLCART_BENCH_HEADLESS})
target_link_libraries(headless_bench PRIVATE mall_bench_support benchmark::benchmark mallcart_warnings)
