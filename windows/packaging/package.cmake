# What a Windows user downloads, made by CPack from the 64-bit build tree with the 32-bit build's
# PellinScr.scr beside its own: an NSIS installer, PellinScr-<version>-setup.exe, and a zip for
# installing by hand, PellinScr-<version>.zip. `cmake --build --preset windows --target package`
# makes both (scripts/package builds the two programs first).
set(PELLINSCR_SCR32 "${CMAKE_BINARY_DIR}/../windows32/PellinScr.scr" CACHE FILEPATH
  "The 32-bit build's PellinScr.scr, packaged beside this build's")

install(PROGRAMS $<TARGET_FILE:PellinScr> DESTINATION 64-bit)
install(PROGRAMS ${PELLINSCR_SCR32} DESTINATION 32-bit)
# Notepad's line ends, for the texts a Windows user opens: how to install by hand, and the licence.
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/INSTALL.txt ${packaging_dir}/INSTALL.txt
  @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${packaging_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${packaging_dir}/INSTALL.txt ${packaging_dir}/LICENSE.txt DESTINATION .)

# The installer's pictures, drawn from the saver's frames by the native build's render-frames, one
# for each size their controls have at 100%, 125% and 150% display scale with Windows' dialog font
# (Tahoma), the first that of 100%: the side picture of the welcome and finish pages, and the
# header's.
set(PELLINSCR_RENDER_FRAMES "${CMAKE_BINARY_DIR}/../native/render-frames" CACHE FILEPATH
  "A native render-frames, which draws the installer's pictures")
set(side_sizes 164x314 191x386 245x458)
set(header_sizes 150x57 175x70 225x83)
set(pictures_dir ${packaging_dir}/pictures)
set(pictures ${pictures_dir}/pictures.nsh)
foreach(size IN LISTS side_sizes)
  list(APPEND pictures ${pictures_dir}/side-${size}.bmp)
endforeach()
foreach(size IN LISTS header_sizes)
  list(APPEND pictures ${pictures_dir}/header-${size}.bmp)
endforeach()
list(JOIN side_sizes , side_sizes_arg)
list(JOIN header_sizes , header_sizes_arg)
add_custom_command(OUTPUT ${pictures}
  COMMAND ${CMAKE_COMMAND} -DRENDER_FRAMES=${PELLINSCR_RENDER_FRAMES} -DOUT=${pictures_dir}
          -DSIDE_SIZES=${side_sizes_arg} -DHEADER_SIZES=${header_sizes_arg}
          -DTAKEN_FROM=${packaging_dir}/installer-files
          -P ${CMAKE_CURRENT_LIST_DIR}/make_pictures.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_pictures.cmake VERBATIM)
add_custom_target(installer_pictures ALL DEPENDS ${pictures})
# The installer keeps the time of each file it takes in, so it takes copies of the pictures with
# the source's time, made in installer-files/ before each installer (stage_installer_files.cmake),
# not the build's own. Any other file the installer takes besides the staged programs goes into
# this list too, and the installer's script names its copy (pictures.nsh names the pictures').
set(CPACK_PELLINSCR_INSTALLER_FILES_DIR "${packaging_dir}/installer-files")
set(CPACK_PELLINSCR_INSTALLER_FILES ${pictures})
list(REMOVE_ITEM CPACK_PELLINSCR_INSTALLER_FILES ${pictures_dir}/pictures.nsh)
list(GET side_sizes 0 side_size)
list(GET header_sizes 0 header_size)
set(CPACK_PELLINSCR_SIDE_BITMAP "${CPACK_PELLINSCR_INSTALLER_FILES_DIR}/side-${side_size}.bmp")
set(CPACK_PELLINSCR_HEADER_BITMAP "${CPACK_PELLINSCR_INSTALLER_FILES_DIR}/header-${header_size}.bmp")
set(CPACK_PELLINSCR_PICTURES "${pictures_dir}/pictures.nsh")
set(CPACK_PELLINSCR_ICON "${PROJECT_SOURCE_DIR}/windows/resources/PellinScr.ico")
set(CPACK_PELLINSCR_LICENSE "${packaging_dir}/LICENSE.txt")

set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_NAME "PellinScr")
set(CPACK_PACKAGE_VERSION "${PELLINSCR_VERSION}")
set(CPACK_PACKAGE_VENDOR "${PELLINSCR_MAKER}")
set(CPACK_PACKAGE_FILE_NAME "PellinScr-${PELLINSCR_VERSION}")
set(CPACK_PELLINSCR_FILE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(CPACK_PELLINSCR_NOTICE "${PELLINSCR_NOTICE}")
set(CPACK_PELLINSCR_SHAPES_IN_WORDS "${PELLINSCR_SHAPES_IN_WORDS}")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_NSIS_EXECUTABLE "makensis")
# The installer's own script (NSIS.template.in) replaces CPack's stock one.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
# The installer is named -setup; the zip keeps the plain name.
configure_file(${CMAKE_CURRENT_LIST_DIR}/options.cmake.in ${packaging_dir}/options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/options.cmake)
# The same bytes from every build: the staged files and the installer's pictures get the source's
# time and fixed modes before the installer and the zip record them, and the zip is made again
# without CPack's extra fields.
set(CPACK_PELLINSCR_SOURCE_DATE_EPOCH "${PELLINSCR_SOURCE_DATE_EPOCH}")
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/cpack_staged_files.cmake"
  "${CMAKE_CURRENT_LIST_DIR}/stage_installer_files.cmake")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/make_zip.cmake")
include(CPack)
