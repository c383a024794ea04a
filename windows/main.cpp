// WinMain of PellinScr.scr: everything happens in the launch.
#include <windows.h>

#include "windows/launch.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { RunLaunch(); }
