# The browser page: mallcart built as index.html + index.js + index.wasm, with the staged game data and the
# interface fonts packed into index.data, unpacked into the page's file system before main() runs (at
# the places the game looks for them on the desktop: /share/mallcart, the fonts' Debian paths).
set(MALLCART_WEB_FONTS /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                       /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(_pack "")
foreach(font ${MALLCART_WEB_FONTS})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "${font} is missing (Debian package fonts-dejavu-core)")
  endif()
  list(APPEND _pack "SHELL:--preload-file ${font}@${font}")
endforeach()
list(APPEND _pack "SHELL:--preload-file ${MALLCART_STAGED_DATA_DIR}@/share/mallcart")

set_target_properties(mallcart PROPERTIES OUTPUT_NAME index SUFFIX .html
                                          RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/page)
target_link_options(mallcart PRIVATE
  ${_pack}
  "SHELL:--exclude-file *.stamp"
  "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/app/web/shell.html"
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0
  # The shell page is written small by hand; the toolchain's minifier is not packaged with it.
  -sMINIFY_HTML=0
  -sEXPORTED_RUNTIME_METHODS=[FS,callMain]
  # SDL's browser audio calls the page functions listed there; one resumes the sound after the player's
  # first key or tap (browsers start it suspended).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/app/web/page_functions.json)
# The data is packed at link time: a change to an asset or a sound links the page again.
set_property(TARGET mallcart APPEND PROPERTY LINK_DEPENDS ${PROJECT_BINARY_DIR}/assets.stamp
                                                         ${MALLCART_SOUND_DIR}/sounds.stamp
                                                         ${PROJECT_SOURCE_DIR}/app/web/shell.html)
