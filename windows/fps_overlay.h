// The frame-rate readout drawn into the saver window by its timer.
#pragma once

#include <windows.h>

// Timer callback of the saver window's thread timer, every ReadoutPeriodMs: writes "fps:" and three
// digits of the frame rate in the readout's dark green into saverWnd, ReadoutInset from the top
// left of the primary monitor (of the window, in preview).
VOID CALLBACK FpsTimerProc(HWND, UINT, UINT_PTR, DWORD time);
