// Loading a library of the system's from the system directory only.
#pragma once

#include <windows.h>

// Loads a library of the operating system from the system directory and nowhere else, or
// returns NULL. A file of the same name beside the program or in the current directory is never
// loaded: the password services decide whether the screen unlocks, so no stray copy may stand in
// for them.
HMODULE LoadSystemLibrary(const char* fileName);
