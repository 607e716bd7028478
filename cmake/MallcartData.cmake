# Where the game's data lives, relative to the executable, and its staging in the build tree.
# The binary looks for MALLCART_DATA_FROM_BIN beside itself (bin/../share/mallcart once installed), so the
# build tree puts its copy of assets/ and the generated sounds at that same place seen from app/: a build
# tree runs like an installed game, and neither depends on where the checkout lives.
include(GNUInstallDirs)
set(MALLCART_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/mallcart)
file(RELATIVE_PATH MALLCART_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/mallcart)
cmake_path(APPEND PROJECT_BINARY_DIR app ${MALLCART_DATA_FROM_BIN} OUTPUT_VARIABLE MALLCART_STAGED_DATA_DIR)
cmake_path(NORMAL_PATH MALLCART_STAGED_DATA_DIR)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${MALLCART_STAGED_DATA_DIR}" MALLCART_STAGED_INSIDE)
if(NOT MALLCART_STAGED_INSIDE)
  message(WARNING "The data directory (${MALLCART_DATA_FROM_BIN} from bin/) falls outside the build tree; "
                  "the build tree's mallcart then needs --assets ${PROJECT_SOURCE_DIR}/assets")
  set(MALLCART_STAGED_DATA_DIR ${PROJECT_BINARY_DIR}/${MALLCART_INSTALL_DATADIR})
endif()
set(MALLCART_SOUND_DIR ${MALLCART_STAGED_DATA_DIR}/sounds)

# assets/ copied into the staged data directory on every change; files removed from assets/ go from the
# copy too (the generated sounds stay).
file(GLOB_RECURSE MALLCART_ASSET_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/assets.stamp
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/assets -DDESTINATION=${MALLCART_STAGED_DATA_DIR}
          -DKEEP=sounds -P ${PROJECT_SOURCE_DIR}/cmake/StageAssets.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/assets.stamp
  DEPENDS ${MALLCART_ASSET_FILES} ${PROJECT_SOURCE_DIR}/cmake/StageAssets.cmake
  COMMENT "Copying assets into ${MALLCART_STAGED_DATA_DIR}"
  VERBATIM)
add_custom_target(mallcart_assets ALL DEPENDS ${PROJECT_BINARY_DIR}/assets.stamp)
