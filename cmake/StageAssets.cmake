# cmake -DSOURCE=dir -DDESTINATION=dir -DKEEP=name -P StageAssets.cmake
# Makes DESTINATION a copy of SOURCE, leaving DESTINATION/KEEP (the build's own generated files) alone.
file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB entries LIST_DIRECTORIES true "${DESTINATION}/*")
foreach(entry IN LISTS entries)
  cmake_path(GET entry FILENAME name)
  if(NOT name STREQUAL KEEP)
    file(REMOVE_RECURSE "${entry}")
  endif()
endforeach()
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
