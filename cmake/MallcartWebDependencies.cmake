# The browser build's dependencies. scripts/web builds each library for WebAssembly from its Debian source
# package into MALLCART_WEB_DEPS (lib/, include/); the header-only libraries are the Debian packages'
# headers as installed. Only their own folders are put on the include path: the rest of /usr/include is
# the build machine's C library and would shadow the compiler's own.
set(MALLCART_WEB_DEPS "" CACHE PATH "Where scripts/web installed the libraries built for the browser")
if(NOT IS_DIRECTORY "${MALLCART_WEB_DEPS}/lib")
  message(FATAL_ERROR "MALLCART_WEB_DEPS (${MALLCART_WEB_DEPS}) holds no libraries: build the page with scripts/web")
endif()

# Scene files, the command line and the interface configs report bad input by exception.
add_compile_options(-fexceptions)
# Its clang still finds the coroutine library under std::experimental (engine/time/sequence.h), and says so.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-fexceptions)

set(_debian_headers ${PROJECT_BINARY_DIR}/debian-headers)
option(MALLCART_WEB_WITHOUT_NAVIGATION "Link the page with Recast/Detour unresolved (no source to build them)" OFF)
set(_header_dirs glm nlohmann CLI stb)
if(MALLCART_WEB_WITHOUT_NAVIGATION)
  list(APPEND _header_dirs recastnavigation)
endif()
foreach(dir ${_header_dirs})
  if(NOT IS_DIRECTORY /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the header package (scripts/bootstrap)")
  endif()
  if(NOT EXISTS ${_debian_headers}/${dir})
    file(MAKE_DIRECTORY ${_debian_headers})
    file(CREATE_LINK /usr/include/${dir} ${_debian_headers}/${dir} SYMBOLIC)
  endif()
endforeach()

# A library of the web deps as the imported target the native build gets from its package.
function(mallcart_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${L_LIBS})
    set(file ${MALLCART_WEB_DEPS}/lib/lib${lib}.a)
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: build the page with scripts/web")
    endif()
    list(APPEND libs ${file})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
                                             INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}")
endfunction()

set(_inc ${MALLCART_WEB_DEPS}/include)
# No threads in the page (they need a cross-origin-isolated page); the targets exist for the same links.
mallcart_web_library(Threads::Threads)
mallcart_web_library(glm::glm INCLUDES ${_debian_headers})
mallcart_web_library(nlohmann_json::nlohmann_json INCLUDES ${_debian_headers})
mallcart_web_library(CLI11::CLI11 INCLUDES ${_debian_headers})
# Debian's libstb is the headers' implementations; scripts/web compiles the ones the game uses.
mallcart_web_library(PkgConfig::STB LIBS stb INCLUDES ${_debian_headers}/stb ${_debian_headers})
mallcart_web_library(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${_inc})
mallcart_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES ${_inc}/bullet)
if(MALLCART_WEB_WITHOUT_NAVIGATION)
  message(WARNING "The page is linked without Recast/Detour: a level stops it with an error")
  mallcart_web_library(recastnavigation INCLUDES ${_debian_headers}/recastnavigation)
  add_link_options(-sERROR_ON_UNDEFINED_SYMBOLS=0)
else()
  mallcart_web_library(recastnavigation LIBS DetourCrowd Detour Recast INCLUDES ${_inc}/recastnavigation)
endif()
mallcart_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES ${_inc}/SDL2)
mallcart_web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer INCLUDES ${_inc}/SDL2)
mallcart_web_library(PkgConfig::IMGUI LIBS imgui INCLUDES ${_inc}/imgui DEFINES IMGUI_IMPL_OPENGL_ES3)
# WebGL comes with the link options of the page (app/CMakeLists.txt).
set(MALLCART_GL_LIBRARIES "")
