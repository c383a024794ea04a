# Makes every download the same to the byte whoever builds it, wherever and whenever: the time
# that goes into programs and packages is the source's own, and no build path reaches a file.
#
# PELLINSCR_SOURCE_DATE_EPOCH, in seconds since 1970, is the first of:
#   - SOURCE_DATE_EPOCH from the environment, as Debian's tools take it;
#   - the time of the commit the source tree is at (git);
#   - cmake/source-date-epoch, which `git archive` fills with that same commit time (export-subst
#     in .gitattributes), so a tarball of a tag builds the bytes its clone builds;
#   - midnight UTC of the date of CHANGELOG.md's newest version, for a copy with neither.
# The configuration is made again when the commit changes, so a build that follows a commit has
# its time.

set(PELLINSCR_SOURCE_DATE_EPOCH "")
set(PELLINSCR_SOURCE_DATE_FROM "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(PELLINSCR_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(PELLINSCR_SOURCE_DATE_FROM "SOURCE_DATE_EPOCH")
endif()

find_package(Git QUIET)
if(NOT PELLINSCR_SOURCE_DATE_EPOCH AND GIT_FOUND)
  # Only a repository whose top is this source tree: a tarball unpacked inside another
  # repository's working tree must not take that repository's last commit.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE git_top
    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_status ERROR_QUIET)
  if(git_status EQUAL 0 AND git_top STREQUAL PROJECT_SOURCE_DIR)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE PELLINSCR_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(PELLINSCR_SOURCE_DATE_FROM "the last commit")
    # A new commit moves HEAD or the branch it names: configure again then.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --symbolic-full-name HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE branch
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(ref HEAD ${branch})
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${ref}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ref_file
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(EXISTS "${ref_file}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ref_file}")
      endif()
    endforeach()
  endif()
endif()

if(NOT PELLINSCR_SOURCE_DATE_EPOCH)
  file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/source-date-epoch archived LIMIT_COUNT 1)
  if(archived MATCHES "^[0-9]+$")
    set(PELLINSCR_SOURCE_DATE_EPOCH "${archived}")
    set(PELLINSCR_SOURCE_DATE_FROM "the archive's commit")
  endif()
endif()

if(NOT PELLINSCR_SOURCE_DATE_EPOCH AND EXISTS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest ENCODING UTF-8 REGEX "^## .*[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]"
    LIMIT_COUNT 1)
  if(newest MATCHES "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])")
    # Days from 1970-01-01 to that date in the proleptic Gregorian calendar.
    math(EXPR y "${CMAKE_MATCH_1}")
    math(EXPR m "${CMAKE_MATCH_2}")
    math(EXPR d "${CMAKE_MATCH_3}")
    if(m LESS_EQUAL 2)
      math(EXPR y "${y} - 1")
    endif()
    math(EXPR era "${y} / 400")
    math(EXPR yoe "${y} - ${era} * 400")
    math(EXPR doy "(153 * ((${m} + 9) % 12) + 2) / 5 + ${d} - 1")
    math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
    math(EXPR PELLINSCR_SOURCE_DATE_EPOCH "(${era} * 146097 + ${doe} - 719468) * 86400")
    set(PELLINSCR_SOURCE_DATE_FROM "CHANGELOG.md's newest version")
  endif()
endif()

if(NOT PELLINSCR_SOURCE_DATE_EPOCH)
  message(FATAL_ERROR "No time for the build's files: no git, no cmake/source-date-epoch from "
    "git archive and no dated section in CHANGELOG.md; set SOURCE_DATE_EPOCH")
elseif(NOT PELLINSCR_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The time for the build's files from ${PELLINSCR_SOURCE_DATE_FROM}, "
    "\"${PELLINSCR_SOURCE_DATE_EPOCH}\", is not seconds since 1970")
endif()
message(STATUS "Source date: ${PELLINSCR_SOURCE_DATE_EPOCH}, from ${PELLINSCR_SOURCE_DATE_FROM}")

# Source and build paths as the compiler writes them into debug information, __FILE__ and the
# build ID that hashes both: the source tree is ".", the build tree "build". The build tree comes
# last, so that it wins where it lies inside the source tree.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>")
