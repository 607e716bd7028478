# scene_load_bench: "GamePlay" load time in a running game, navmesh built afresh and from the cache.
add_executable(scene_load_bench ${CMAKE_CURRENT_LIST_DIR}/scene_load_bench.cpp ${MALLCART_BENCH_HEADLESS})
target_link_libraries(scene_load_bench PRIVATE mall_bench_support benchmark::benchmark mallcart_warnings)
