# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) before the installer is made: copies the files the
# installer takes from the build (CPACK_PELLINSCR_INSTALLER_FILES) into
# CPACK_PELLINSCR_INSTALLER_FILES_DIR, with the source's time and fixed modes, since the installer
# keeps each file's time. The build's own files keep theirs, so that the build does not take them
# for out of date.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/normalise_tree.cmake)
file(REMOVE_RECURSE "${CPACK_PELLINSCR_INSTALLER_FILES_DIR}")
file(COPY ${CPACK_PELLINSCR_INSTALLER_FILES} DESTINATION "${CPACK_PELLINSCR_INSTALLER_FILES_DIR}")
normalise_tree("${CPACK_PELLINSCR_INSTALLER_FILES_DIR}" "${CPACK_PELLINSCR_SOURCE_DATE_EPOCH}")
