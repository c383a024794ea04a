#pragma once

#include <windows.h>

// Dialog template of the options-and-about box.
inline constexpr int OptionsDialogId = 101;

// Procedure of the options dialog.
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
