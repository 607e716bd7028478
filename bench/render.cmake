# render_bench: frame time of a mall-sized scene (gather + draw + present) in a 1280x720 window, and the
# gather pass alone, and the same list drawn bare beside it. Needs a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bench/render_bench
if(MALLCART_BUILD_WINDOW)
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/render_bare.cpp)
  target_link_libraries(render_bench PRIVATE mallcart_desktop engine::render_scene PkgConfig::EPOXY benchmark::benchmark
                                             mallcart_warnings)
endif()
