# The Windows program and what tests it under Wine.
enable_language(RC)

# The maker's home page: the about box's link, its target and part of the version resource's
# CompanyName. Written into maker.h, which the resource scripts and the dialog include.
set(PELLINSCR_HOME_PAGE "https://www.pellinsoft.example/" CACHE STRING
  "Home page that the about box links to")
if(PELLINSCR_HOME_PAGE MATCHES "[\"\\\\]")
  message(FATAL_ERROR "PELLINSCR_HOME_PAGE must hold no quotes and no backslashes")
endif()
# The maker's name and notice line, also the installer's publisher and copyright.
set(PELLINSCR_MAKER "Pellin_s Soft")
set(PELLINSCR_NOTICE "Copyright (C) 2026 Pellin_s Soft. Free to share.")
configure_file(resources/maker.h.in ${CMAKE_BINARY_DIR}/generated/maker.h @ONLY)

# Nothing but system DLLs at run time: the C++ and GCC runtimes are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

add_library(saver STATIC
  host/launch.cpp
  host/launch_logic.cpp
  host/saver_window.cpp
  host/screen_layout.cpp
  host/screens.cpp
  host/system_library.cpp
  present/fps_overlay.cpp
  present/fps_text.cpp
  present/render_loops.cpp
  settings/options_dialog.cpp
  settings/settings_store.cpp)
target_include_directories(saver PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(saver PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(saver PUBLIC render common user32 gdi32 advapi32 comctl32 shell32)

add_executable(PellinScr WIN32 host/main.cpp resources/PellinScr.rc)
target_link_libraries(PellinScr PRIVATE saver)
# What users download carries no symbols or debug sections of the static runtime.
target_link_options(PellinScr PRIVATE -s)
set_target_properties(PellinScr PROPERTIES SUFFIX ".scr" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set_property(SOURCE resources/PellinScr.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/PellinScr.manifest
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/options_dialog.rc
  ${CMAKE_CURRENT_SOURCE_DIR}/resources/PellinScr.ico
  ${CMAKE_BINARY_DIR}/generated/maker.h)

# The installer and the zip, made from the 64-bit build tree.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  include(cmake/packaging/package.cmake)
endif()

if(BUILD_TESTING)
  add_subdirectory(tests/windows)
  add_subdirectory(tests/e2e)
endif()
