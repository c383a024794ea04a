#pragma once

#include <windows.h>

// The render thread, from the saver window's WM_CREATE to its WM_DESTROY.
extern HANDLE renderThread;

// Class procedure of "WindowsScreenSaverClass".
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
