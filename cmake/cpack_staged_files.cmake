# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once it has installed what it packs into its staging
# folder and before it packs it: the staged files get the source's time and fixed modes.
include(${CMAKE_CURRENT_LIST_DIR}/normalise_tree.cmake)
normalise_tree("${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PELLINSCR_SOURCE_DATE_EPOCH}")
