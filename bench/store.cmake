# store_bench: settings-store write latency (each write committed before it returns), median and p99.
add_executable(store_bench ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(store_bench PRIVATE engine::store benchmark::benchmark mallcart_warnings)
