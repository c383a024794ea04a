# Run by CPack (CPACK_POST_BUILD_SCRIPTS) after each of its generators: makes the zip again from
# CPack's staging folder with Info-ZIP, so that it is the same from every build. CPack's own zip
# lists the files in the order the file system gives them and carries each one's access and
# change times and the builder's user and group. This one lists the files sorted by name, with no
# extra fields (-X) and no entries for folders (-D), and its times, which a zip keeps as local
# time, are read in UTC.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
find_program(ZIP zip REQUIRED)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries RELATIVE "${top}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
list(JOIN entries "\n" listing)
file(WRITE "${top}/zip-entries.txt" "${listing}\n")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C
      ${ZIP} -X -D -9 -q "${package}" -@
    WORKING_DIRECTORY "${top}" INPUT_FILE "${top}/zip-entries.txt" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
