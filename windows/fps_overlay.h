// The frame-rate readout drawn into the saver window by its timer.
#pragma once

#include <windows.h>

// Timer callback of the saver window's 500 ms thread timer: writes "fps:" and three digits of the
// frame rate into saverWnd at (10, 10) of the primary monitor (of the window, in preview).
VOID CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD time);
