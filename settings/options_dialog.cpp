#include "settings/options_dialog.h"

// Leaves every message to the dialog manager's default handling.
INT_PTR CALLBACK OptionsDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
