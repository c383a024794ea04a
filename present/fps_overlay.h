#pragma once

#include <windows.h>

// Timer callback of the saver window's 500 ms thread timer: writes "fps:" and three digits of the
// frame rate at (10, 10) of saverWnd.
VOID CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD time);
