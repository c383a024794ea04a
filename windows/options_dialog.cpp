// The options-and-about dialog: the point-count slider with its tooltip, the buttons, the link.
#include "windows/options_dialog.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdint>
#include <cstring>

#include "common/format_decimal.h"
#include "common/saver_settings.h"
#include "windows/launch_values.h"
#include "windows/settings_store.h"

HWND trackbarWnd = nullptr;
HWND linkWnd = nullptr;
HWND tipWnd = nullptr;
TOOLINFOA tipInfo = {};
HFONT linkFont = nullptr;
HCURSOR handCursor = nullptr;
ShellExecuteFn shellExecute = ShellExecuteA;

namespace {

// The help program that ships with Windows carries a hand cursor as its resource 106.
constexpr char HelpProgram[] = "\\winhlp32.exe";
constexpr int HelpHandCursorId = 106;

std::uint32_t TrackbarPosition() {
    return static_cast<std::uint32_t>(SendMessageA(trackbarWnd, TBM_GETPOS, 0, 0));
}

// A copy of the help program's hand cursor, or of the system's hand where the help program or
// its cursor is missing, or where the Windows directory leaves no room for the file name. The
// program is mapped as resources only, so none of its code runs.
HCURSOR LoadHandCursor() {
    HCURSOR hand = nullptr;
    char path[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    if (length != 0 && length + sizeof HelpProgram <= MAX_PATH) {
        std::memcpy(path + length, HelpProgram, sizeof HelpProgram);
        HMODULE help =
            LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (help != nullptr) {
            HCURSOR cursor = LoadCursorA(help, MAKEINTRESOURCEA(HelpHandCursorId));
            if (cursor != nullptr) hand = CopyIcon(cursor);
            FreeLibrary(help);
        }
    }
    if (hand == nullptr) hand = CopyIcon(LoadCursorA(nullptr, IDC_HAND));
    return hand;
}

void InitDialog(HWND dialog) {
    trackbarWnd = GetDlgItem(dialog, TrackbarId);
    linkWnd = GetDlgItem(dialog, LinkId);
    SendMessageA(dialog, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(LoadIconA(moduleInstance, MAKEINTRESOURCEA(ProgramIconId))));

    // A stored number outside the range is put at the nearer end by the trackbar itself.
    SendMessageA(trackbarWnd, TBM_SETRANGEMIN, FALSE, MinSaverPoints);
    SendMessageA(trackbarWnd, TBM_SETRANGEMAX, FALSE, MaxSaverPoints);
    SendMessageA(trackbarWnd, TBM_SETPOS, TRUE, static_cast<LPARAM>(ReadSettings()));

    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageA(linkWnd, WM_GETFONT, 0, 0));
    LOGFONTA underlined = {};
    GetObjectA(dialogFont, sizeof underlined, &underlined);
    underlined.lfUnderline = TRUE;
    linkFont = CreateFontIndirectA(&underlined);
    SendMessageA(linkWnd, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont), TRUE);

    handCursor = LoadHandCursor();

    // The tooltip places and sizes itself whenever it shows.
    tipWnd = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                             moduleInstance, nullptr);
    SetWindowPos(tipWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE);

    // The record up to its lParam: the size that every version of the tooltip control accepts.
    // With TTF_SUBCLASS the tooltip watches the trackbar's mouse messages itself.
    tipInfo = {};
    tipInfo.cbSize = TTTOOLINFOA_V2_SIZE;
    tipInfo.uFlags = TTF_SUBCLASS;
    tipInfo.hwnd = trackbarWnd;
    tipInfo.uId = 0;
    GetClientRect(trackbarWnd, &tipInfo.rect);
    tipInfo.hinst = nullptr;
    tipInfo.lpszText = numberText;
    tipInfo.lParam = 0;
    SendMessageA(tipWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tipInfo));
}

// Every notification, the trackbar's custom drawing after each move of its thumb among them,
// brings the tip up to date with the thumb. The notification itself is answered with 0.
void FollowThumb() {
    tipInfo.lpszText = FormatDecimal(TrackbarPosition(), numberText);
    SendMessageA(tipWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tipInfo));
    SendMessageA(tipWnd, TTM_ACTIVATE, TRUE, 0);
}

// Only a click, Enter or Escape (notification code 0) of the three buttons counts.
INT_PTR Command(HWND dialog, WPARAM command) {
    switch (command) {
        case IDOK:
            SaveSettings(TrackbarPosition());
            EndDialog(dialog, 0);
            return TRUE;
        case ApplyButtonId:
            SaveSettings(TrackbarPosition());
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// The link reads as blue text on the face colour; other statics keep the default colours.
INT_PTR StaticColours(HDC dc, HWND control) {
    if (control != linkWnd) return FALSE;
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
}

// The link passes the mouse through to the dialog. Over it a movement shows the hand and a
// press of the left button opens the home page, once per press: dragging across it opens nothing.
void Mouse(HWND dialog, UINT message, LPARAM position) {
    POINT pointer = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    ClientToScreen(dialog, &pointer);
    RECT link;
    GetClientRect(linkWnd, &link);
    POINT topLeft = {link.left, link.top};
    POINT bottomRight = {link.right, link.bottom};
    ClientToScreen(linkWnd, &topLeft);
    ClientToScreen(linkWnd, &bottomRight);
    link = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    if (!PtInRect(&link, pointer)) return;
    if (message == WM_LBUTTONDOWN)
        shellExecute(nullptr, "open", HomePageUrl, nullptr, nullptr, SW_SHOWDEFAULT);
    else
        SetCursor(handCursor);
}

}  // namespace

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            InitDialog(dialog);
            return TRUE;
        case WM_NOTIFY:
            FollowThumb();
            return TRUE;
        case WM_COMMAND:
            return Command(dialog, wParam);
        case WM_CTLCOLORSTATIC:
            return StaticColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
            Mouse(dialog, message, lParam);
            return TRUE;
        case WM_DESTROY:
            // The tooltip goes with its owner; the dialog font is the dialog manager's.
            DeleteObject(linkFont);
            DestroyCursor(handCursor);
            linkFont = nullptr;
            handCursor = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}
