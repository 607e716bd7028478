# `cmake --install`: the game in bin/, its data in share/mallcart/ (the layout default_asset_dir() looks for),
# a desktop entry and its icon. `cpack -G DEB` packs the same tree.
if(NOT TARGET mallcart)
  return()
endif()

# The icon is drawn at build time, like the textures and sounds.
add_executable(mallcart_icon ${PROJECT_SOURCE_DIR}/tools/mallcart_icon.cpp)
target_link_libraries(mallcart_icon PRIVATE engine::render_scene mallcart_warnings)
set(MALLCART_ICON ${PROJECT_BINARY_DIR}/mallcart.png)
add_custom_command(OUTPUT ${MALLCART_ICON} COMMAND mallcart_icon ${MALLCART_ICON} 256 DEPENDS mallcart_icon
                   COMMENT "Drawing the desktop icon" VERBATIM)
add_custom_target(mallcart_desktop_icon ALL DEPENDS ${MALLCART_ICON})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${MALLCART_INSTALL_DATADIR})
install(DIRECTORY ${MALLCART_SOUND_DIR}/ DESTINATION ${MALLCART_INSTALL_DATADIR}/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES ${PROJECT_SOURCE_DIR}/app/mallcart.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MALLCART_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME mallcart)
set(CPACK_PACKAGE_VENDOR "Mallcart")
set(CPACK_PACKAGE_CONTACT "Mallcart developers <mallcart@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Drive a passenger cart through a shopping mall")
set(CPACK_PACKAGE_DESCRIPTION "Park at the marked points, wait out the shoppers' countdowns and carry
passengers before the level's time runs out, through fifteen levels of a shopping mall.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library packages come from dpkg-shlibdeps; the font is read at run time, links open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
