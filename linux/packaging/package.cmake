# The Debian package of the Linux saver, made by CPack from the native build tree:
# pellinscr_<version>-<release>_<arch>.deb with the program stripped, its settings description,
# its man page, the copyright and the changelog, and dependencies computed from the program.
# `cmake --build --preset native --target package` makes it in build/native/package.
set(PELLINSCR_DEB_RELEASE 1)
set(PELLINSCR_DEB_VERSION "${PROJECT_VERSION}-${PELLINSCR_DEB_RELEASE}")

# Debian keeps a package's copyright and changelog in its documentation folder, the changelog
# compressed. The changelog only goes into the package; the copyright into every install.
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${packaging_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog ${packaging_dir}/changelog.Debian @ONLY)
set(deb_extra ${packaging_dir}/deb-extra)
file(MAKE_DIRECTORY ${deb_extra}/usr/share/doc/pellinscr)
execute_process(COMMAND gzip -9nc ${packaging_dir}/changelog.Debian
  OUTPUT_FILE ${deb_extra}/usr/share/doc/pellinscr/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellinscr)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pellinscr")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${PELLINSCR_MAKER}")
set(CPACK_PACKAGE_CONTACT "${PELLINSCR_MAKER} <${PELLINSCR_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: a slowly turning cloud of points on ${PELLINSCR_SHAPES_IN_WORDS} 3D shapes")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A cloud of points lies on one of ${PELLINSCR_SHAPES_IN_WORDS} 3D shapes, turns slowly and morphs"
  "into the next shape every twenty seconds or so; nearer points are brighter."
  "Every frame is drawn by the program's own renderer, centred on every monitor."
  "It runs under XScreenSaver, which lists it as PellinScr, as the saver of"
  "xsecurelock, or in a window of its own; on Wayland it covers every output,"
  "started by an idle daemon such as swayidle.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALLED_DIRECTORIES "${deb_extra};/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELLINSCR_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION "x11")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELLINSCR_HOME_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xscreensaver, xsecurelock")
# The same bytes from every build: dpkg-deb packs CPack's package again with the source's time.
set(CPACK_PELLINSCR_SOURCE_DATE_EPOCH "${PELLINSCR_SOURCE_DATE_EPOCH}")
set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/repack_deb.cmake")
include(CPack)
