# Our own targets are built with every common warning; third-party headers come in as SYSTEM includes.
# Warnings become errors only with MALLCART_WERROR (CI and scripts/test turn it on), so a packager's or a
# user's own compiler and flags still build, and any warning they bring is shown, not fatal.
add_library(mallcart_warnings INTERFACE)
target_compile_options(mallcart_warnings INTERFACE -Wall -Wextra)
if(MALLCART_WERROR)
  target_compile_options(mallcart_warnings INTERFACE -Werror)
endif()
# GCC 12 and later, once optimising, inline std::string's `"text" + std::string(...)` and then report a memcpy
# overlap that cannot happen (-Wrestrict, GCC bug 105329); it fires in any file that builds a name that way.
# Unoptimised builds keep the warning, so a real overlap is still caught there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  target_compile_options(mallcart_warnings INTERFACE
                         $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-restrict>)
endif()

# mallcart_module(<target> SOURCES ... [DEPS ...]) declares one engine/package/game library.
function(mallcart_module target)
  cmake_parse_arguments(M "" "ALIAS" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${M_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE mallcart_warnings ${M_PRIVATE_DEPS})
  if(M_ALIAS)
    add_library(${M_ALIAS} ALIAS ${target})
  endif()
endfunction()

# mallcart_test(<name> SOURCES ... DEPS ... [LABEL unit]) declares one GoogleTest executable.
function(mallcart_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;DEPS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest_main GTest::gmock mallcart_warnings)
  target_compile_definitions(${name} PRIVATE MALLCART_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             MALLCART_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()
