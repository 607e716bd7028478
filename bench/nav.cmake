# nav_bench: navmesh build time for a mall-sized floor and crowd update cost per agent (bare crowd, and a World
# frame of NavAgent components).
add_executable(nav_bench ${CMAKE_CURRENT_LIST_DIR}/nav_bench.cpp)
target_link_libraries(nav_bench PRIVATE engine::nav engine::core engine::setup benchmark::benchmark mallcart_warnings)
