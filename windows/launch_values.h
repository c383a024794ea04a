// The launch values of the Windows saver: what the launch decides before the saver window exists
// and the window, its render loops, its readout and the options dialog read.
#pragma once

#include <windows.h>

// Set by the launch before the saver window exists and left alone afterwards, apart from
// saverWnd, which the window records itself when it is created.
extern HINSTANCE moduleInstance;
extern HWND saverWnd;
extern HWND parentWnd;
extern int windowX, windowY, windowWidth, windowHeight;
extern DWORD windowStyle, windowExStyle;
extern LPTHREAD_START_ROUTINE renderBody;
