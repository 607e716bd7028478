# mall_bench: whole-frame cost of the real mall level (autopilot playing, the level's own population and more)
# beside the same population on the bare physics and crowd libraries.
add_library(mall_bench_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/mall/mall_population.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mall/mall_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mall/raw_mall.cpp)
target_link_libraries(mall_bench_support PUBLIC mallcart_app PRIVATE PkgConfig::BULLET recastnavigation
                                                                   mallcart_warnings)
get_target_property(_mall_bench_bullet PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(mall_bench_support SYSTEM PRIVATE ${_mall_bench_bullet})
# Programs that start the game runtime take the headless front-end's sound device (always silent).
set(MALLCART_BENCH_HEADLESS ${PROJECT_SOURCE_DIR}/app/window_runner_none.cpp)
add_executable(mall_bench ${CMAKE_CURRENT_LIST_DIR}/mall_bench.cpp ${MALLCART_BENCH_HEADLESS})
target_link_libraries(mall_bench PRIVATE mall_bench_support benchmark::benchmark mallcart_warnings)
