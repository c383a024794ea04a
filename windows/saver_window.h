// The saver window's procedure: its start and end, the background, the cursor, the system
// commands, the password check before closing, and following the monitors.
#pragma once

#include <windows.h>

// The render thread, from the saver window's WM_CREATE to its WM_DESTROY.
extern HANDLE renderThread;

// Class procedure of "WindowsScreenSaverClass".
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
