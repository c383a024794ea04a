# What a Windows user downloads, made by CPack from the 64-bit build tree with the 32-bit build's
# PellinScr.scr beside its own: an NSIS installer, PellinScr-<version>-setup.exe, and a zip for
# installing by hand, PellinScr-<version>.zip. `cmake --build --preset windows --target package`
# makes both (scripts/package builds the two programs first).
set(PELLINSCR_VERSION "1.13w")
set(PELLINSCR_SCR32 "${CMAKE_BINARY_DIR}/../windows32/PellinScr.scr" CACHE FILEPATH
  "The 32-bit build's PellinScr.scr, packaged beside this build's")

install(PROGRAMS $<TARGET_FILE:PellinScr> DESTINATION 64-bit)
install(PROGRAMS ${PELLINSCR_SCR32} DESTINATION 32-bit)
# Notepad's line ends, for the text a Windows user opens.
configure_file(${CMAKE_CURRENT_LIST_DIR}/INSTALL.txt ${CMAKE_BINARY_DIR}/packaging/INSTALL.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/INSTALL.txt DESTINATION .)

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME "PellinScr")
set(CPACK_PACKAGE_VERSION "${PELLINSCR_VERSION}")
set(CPACK_PACKAGE_VENDOR "${PELLINSCR_MAKER}")
set(CPACK_PACKAGE_FILE_NAME "PellinScr-${PELLINSCR_VERSION}")
set(CPACK_PELLINSCR_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(CPACK_PELLINSCR_NOTICE "${PELLINSCR_NOTICE}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_NSIS_EXECUTABLE "makensis")
# The installer's own script (NSIS.template.in) replaces CPack's stock one.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
# The installer is named -setup; the zip keeps the plain name.
configure_file(${CMAKE_CURRENT_LIST_DIR}/options.cmake.in ${CMAKE_BINARY_DIR}/packaging/options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/options.cmake)
include(CPack)
