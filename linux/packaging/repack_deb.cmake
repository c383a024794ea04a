# Run by CPack (CPACK_POST_BUILD_SCRIPTS) after it has made the Debian package: packs the package
# again with dpkg-deb, so that it is the same from every build. CPack gives its members and the
# control files the time of the build, and its gzip headers the time of the compression. Here
# every file gets the source's time and a fixed mode, and dpkg-deb, given SOURCE_DATE_EPOCH, uses
# that time for its container too, lists the files sorted, owned by root, and compresses them
# with xz in one thread (xz's output with several threads differs from its output with one).
# CPack counts a folder's own size in the control file's Installed-Size, which depends on the file
# system the package is built on (4096 bytes on ext4, less on tmpfs); it is counted again here as
# dpkg-gencontrol counts it: each file's size in KiB rounded up, and 1 for each folder or link.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/normalise_tree.cmake)
find_program(DPKG_DEB dpkg-deb REQUIRED)

# installed_size(TREE VAR): the KiB the files of a package's TREE take, its DEBIAN folder left out.
function(installed_size tree var)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${tree}/*")
  set(kib 0)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^${tree}/DEBIAN(/|$)")
      continue()
    elseif(IS_SYMLINK "${entry}" OR IS_DIRECTORY "${entry}")
      math(EXPR kib "${kib} + 1")
    else()
      file(SIZE "${entry}" bytes)
      math(EXPR kib "${kib} + (${bytes} + 1023) / 1024")
    endif()
  endforeach()
  set(${var} ${kib} PARENT_SCOPE)
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  installed_size("${tree}" kib)
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${kib}\n" control "${control}")
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  normalise_tree("${tree}" "${CPACK_PELLINSCR_SOURCE_DATE_EPOCH}")
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CPACK_PELLINSCR_SOURCE_DATE_EPOCH}
      TZ=UTC LC_ALL=C
      ${DPKG_DEB} --root-owner-group -Zxz --threads-max=1 --build "${tree}" "${package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
