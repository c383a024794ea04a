// The launch values, none of them set before the launch runs.
#include "windows/launch_values.h"

HINSTANCE moduleInstance = nullptr;
HWND saverWnd = nullptr;
HWND parentWnd = nullptr;
int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
DWORD windowStyle = 0, windowExStyle = 0;
LPTHREAD_START_ROUTINE renderBody = nullptr;
