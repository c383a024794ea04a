# Cross-compiles for 32-bit Windows with MinGW-w64 (POSIX threads variant). Doubles are kept in
# SSE2 registers, never in the x87 stack's 80-bit ones, so every frame comes out as on 64-bit.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
# Windows hands callbacks a stack aligned to 4 bytes only; SSE spills want 16.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
