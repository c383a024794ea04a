// The options-and-about dialog of the configure mode.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "maker.h"

// Resources and controls of the options-and-about box.
inline constexpr int OptionsDialogId = 101;
inline constexpr int ProgramIconId = 102;
inline constexpr int ApplyButtonId = 111;
inline constexpr int LinkId = 112;
inline constexpr int TrackbarId = 113;

// The maker's home page: the link's text and target, and part of the version resource's
// CompanyName.
inline constexpr const char* HomePageUrl = HOME_PAGE_URL;

// State of the one dialog of the configure mode.
extern HWND trackbarWnd;   // control 113
extern HWND linkWnd;       // control 112
extern HWND tipWnd;        // the tooltip on the trackbar
extern TOOLINFOA tipInfo;  // the trackbar's tool; its text points into numberText
extern HFONT linkFont;     // the dialog font underlined, owned
extern HCURSOR handCursor; // shown over the link, owned

// How the link opens the home page. The program keeps ShellExecuteA; tests put a recorder here so
// that no browser starts.
using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
extern ShellExecuteFn shellExecute;

// Procedure of the options dialog: the point count on a trackbar with a live tooltip, OK, Apply
// and Cancel, and the link to the home page.
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
