// The options dialog run for real in this test program, from its own copy of the template:
// modal with a second thread pressing its keys and buttons, or modeless for single messages.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/format_decimal.h"
#include "version.h"
#include "windows/launch.h"
#include "windows/options_dialog.h"
#include "windows/settings_store.h"

namespace {

// One call as RecordShellExecute saw it. The strings are copied, so a test can compare them after
// the caller's pointers are gone; parameters and directory keep just whether a pointer was given.
struct ShellCall {
    HWND owner;
    std::string verb, file;
    bool parameters, directory;
    INT show;
};
std::vector<ShellCall> shellCalls;

// SetUp puts this in shellExecute, so a press on the link is written down in shellCalls and no
// browser starts.
HINSTANCE WINAPI RecordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                                    INT show) {
    // A std::string must not be built from a null pointer, so a null verb or file is recorded as
    // an empty string.
    shellCalls.push_back({owner, verb ? verb : "", file ? file : "", parameters != nullptr, directory != nullptr, show});
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // above 32: success
}

// The result is ignored, because the key may not exist yet. This works on the real registry of the
// user who runs the tests.
void ClearSetting() { RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Pellin_s"); }

void StoreSetting(DWORD count) {
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, SettingsValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegCloseKey(key);
}

// Gives nullopt when the value is missing or is not a REG_DWORD, which keeps "nothing stored"
// apart from a stored 0.
std::optional<DWORD> StoredSetting() {
    DWORD count = 0, size = sizeof count;
    if (RegGetValueA(HKEY_CURRENT_USER, SettingsKeyPath, SettingsValueName, RRF_RT_REG_DWORD, nullptr, &count,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return count;
}

// Waits up to two seconds for condition, checking every 20 ms.
bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 100; ++i) {
        if (condition()) return true;
        Sleep(20);
    }
    // Looks once more, so that a condition that came true during the last sleep still counts.
    return condition();
}

// Dispatches this thread's messages for about the given time.
void Pump(DWORD milliseconds) {
    // The unsigned difference from this start stays right when the tick count wraps to zero. The
    // loop tests the time at its end, so even Pump(0) empties the queue once.
    const DWORD start = GetTickCount();
    MSG message;
    do {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

// The text that the tooltip holds for the trackbar's tool.
std::string TipText() {
    char text[256] = {};
    TOOLINFOA tool = {};
    // The V2 size leaves out the structure's last member, lpReserved, which common controls older
    // than version 6 do not accept.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    // The tooltip finds a tool by the pair of window and id, so both must match what the dialog
    // registered; otherwise the text stays empty.
    tool.hwnd = trackbarWnd;
    tool.uId = 0;
    tool.lpszText = text;
    // This may run on the driver thread: the call then waits until the dialog's thread has
    // answered, and the pointer is good there because both threads share one process.
    SendMessageA(tipWnd, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
    return text;
}

// The shared text as a new configure process has it: empty until the first notification.
void ClearNumberText() { std::memset(numberText, 0, sizeof numberText); }

int ThumbPosition() { return static_cast<int>(SendMessageA(trackbarWnd, TBM_GETPOS, 0, 0)); }

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog is created from the template in this module, so the instance must be set
        // before a test opens it. The common controls must be registered by then too, or a
        // template with a trackbar cannot be created.
        moduleInstance = GetModuleHandleA(nullptr);
        InitCommonControls();
        shellExecute = RecordShellExecute;
        shellCalls.clear();
        ClearSetting();
        ClearNumberText();
    }

    void TearDown() override { ClearSetting(); }
};

// ---- Modal, as the configure mode shows it ----

// What a second thread saw of the open dialog.
struct Seen {
    // The driver thread writes these fields, and RunModal joins it before the test's thread reads
    // them, so they need no lock.
    bool opened = false;
    int thumb = 0;
    std::string tip;
    // RunModal leaves this and the next field alone; the drive function of the Apply test fills
    // them.
    bool stillOpenAfterApply = false;
    std::optional<DWORD> storedAfterApply;
};

// Leaves the first visible dialog of the enumeration in *result and stops there.
BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM result) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the window class of system dialogs. The check for visibility skips a dialog that
    // exists but is still being initialised, and the class check skips the tooltip, another
    // top-level window of the thread.
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

HWND FindDialog(DWORD thread) {
    HWND found = nullptr;
    // The call also returns FALSE when the callback stops it at a match, so success is read from
    // found instead.
    EnumThreadWindows(thread, TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Shows the dialog modally on this thread; drive runs on another thread once the dialog is up
// and painted, and must end it. Fails, and ends the dialog with Cancel, if it stays open.
void RunModal(Seen& seen, const std::function<void(HWND)>& drive) {
    // Taken here because inside the driver the same call would give the driver's own id, and
    // FindDialog would search the wrong thread.
    const DWORD ui = GetCurrentThreadId();
    bool forced = false;
    // One test can show several dialogs after a single SetUp. A number left by the one before
    // could end the wait for the first tip too early.
    ClearNumberText();
    // The driver must start first: DialogBoxParamA returns only when the dialog has ended, so this
    // thread can press nothing itself.
    std::thread driver([&] {
        HWND dialog = nullptr;
        if (!Eventually([&] { return (dialog = FindDialog(ui)) != nullptr; })) return;
        seen.opened = true;
        Eventually([] { return !TipText().empty(); });  // the first paint sets the tip
        seen.thumb = ThumbPosition();
        seen.tip = TipText();
        drive(dialog);
        // The commands are posted, so the dialog may still be there when drive returns. After two
        // seconds Cancel is posted, or the modal call and with it the test would hang.
        if (!Eventually([&] { return !IsWindow(dialog); })) {
            forced = true;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    const INT_PTR result = DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(OptionsDialogId), nullptr,
                                           OptionsDlgProc, 0);
    // Both seen and forced belong to the driver until this join, so the checks have to follow it.
    driver.join();
    EXPECT_TRUE(seen.opened);
    EXPECT_FALSE(forced) << "the dialog stayed open";
    EXPECT_EQ(result, 0);
}

// Keys are posted, not sent, because the modal loop translates just the messages it takes from the
// queue. Enter then arrives as IDOK and Escape as IDCANCEL.
void PressKey(HWND dialog, WPARAM key) {
    // The focus is on OK; the modal loop's dialog handling turns the key into a command.
    PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, key, 1);
    // The low word is a repeat count of 1; the two top bits say that the key was down and is now
    // being released.
    PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYUP, key, 0xC0000001);
}

// Posted, so the driver does not wait inside a handler that may be closing the dialog. Callers
// must wait for the effect themselves.
void Click(HWND dialog, int button) { PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0); }

// Sent, so the thumb has moved when this returns, and a click posted afterwards finds the new
// position.
void MoveThumb(int position) { SendMessageA(trackbarWnd, TBM_SETPOS, TRUE, position); }

TEST_F(OptionsDialog, ShowsTheStoredCountAtTheNearerEndAndEnterStoresTheThumb) {
    const struct {
        const char* name;
        std::optional<DWORD> stored;
        int shown;
    } cases[] = {
        {"no setting", std::nullopt, 5000},
        {"250", 250, 250},
        {"above the range", 120000, 99999},
        {"0", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSetting();
        if (c.stored) StoreSetting(*c.stored);
        Seen seen;
        RunModal(seen, [](HWND dialog) { PressKey(dialog, VK_RETURN); });
        EXPECT_EQ(seen.thumb, c.shown);
        EXPECT_EQ(seen.tip, std::to_string(c.shown));
        // Enter writes back what the thumb shows, not what was stored: 120000 becomes 99999, 0
        // becomes 1, and a missing setting becomes 5000.
        EXPECT_EQ(StoredSetting(), static_cast<DWORD>(c.shown));
    }
}

TEST_F(OptionsDialog, OkStoresAndCancelEscapeAndTheCloseBoxStoreNothing) {
    const struct {
        const char* name;
        std::function<void(HWND)> end;
        bool stores;
    } cases[] = {
        {"OK button", [](HWND d) { Click(d, IDOK); }, true},
        {"Cancel button", [](HWND d) { Click(d, IDCANCEL); }, false},
        {"Escape", [](HWND d) { PressKey(d, VK_ESCAPE); }, false},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSetting();
        std::string tipAfterMove;
        Seen seen;
        RunModal(seen, [&](HWND dialog) {
            MoveThumb(4321);
            // The trackbar repaints, and its drawing notifications bring the tip along.
            Eventually([] { return TipText() == "4321"; });
            tipAfterMove = TipText();
            c.end(dialog);
        });
        EXPECT_EQ(tipAfterMove, "4321");
        EXPECT_EQ(StoredSetting(), c.stores ? std::optional<DWORD>(4321) : std::nullopt);
    }
}

TEST_F(OptionsDialog, ApplyStoresAndStaysOpenAndALaterCancelKeepsTheStore) {
    Seen seen;
    RunModal(seen, [&](HWND dialog) {
        MoveThumb(777);
        Click(dialog, ApplyButtonId);
        // Click only posts, so the store has to be waited for before it is read.
        Eventually([] { return StoredSetting() == 777u; });
        seen.storedAfterApply = StoredSetting();
        // Gives a dialog that closes on Apply time to disappear, so that the next check would
        // notice it.
        Sleep(200);
        seen.stillOpenAfterApply = IsWindowVisible(dialog) != FALSE;
        // Moves on from the applied 777, so the final check shows that Cancel neither stores 888
        // nor takes 777 back.
        MoveThumb(888);
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(seen.storedAfterApply, 777u);
    EXPECT_TRUE(seen.stillOpenAfterApply);
    EXPECT_EQ(StoredSetting(), 777u);
}

// ---- Modeless, for single messages ----

class OpenDialog : public OptionsDialog {
protected:
    void SetUp() override {
        OptionsDialog::SetUp();
        dialog = CreateDialogParamA(moduleInstance, MAKEINTRESOURCEA(OptionsDialogId), nullptr, OptionsDlgProc, 0);
        // A fatal failure in SetUp skips the test body, but TearDown still runs, then with a null
        // dialog.
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        // A modeless dialog has no loop of its own. Without this pumping the first paint, which
        // sets the tip, would not be handled before the test body.
        Pump(100);
    }
    void TearDown() override {
        // A test may have destroyed the dialog already, or it was never created.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        Pump(20);
        OptionsDialog::TearDown();
    }

    // A point of a control in the dialog's client coordinates, as lParam of a mouse message.
    LPARAM At(HWND control, int dx, int dy, bool fromBottomRight = false) const {
        RECT r;
        GetClientRect(control, &r);
        POINT p = {fromBottomRight ? r.right + dx : dx, fromBottomRight ? r.bottom + dy : dy};
        MapWindowPoints(control, dialog, &p, 1);
        return MAKELPARAM(p.x, p.y);
    }
    LPARAM LinkCentre() const {
        RECT r;
        GetClientRect(linkWnd, &r);
        return At(linkWnd, r.right / 2, r.bottom / 2);
    }
    HWND TitleStatic() const {
        for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            char text[64] = {};
            GetWindowTextA(c, text, sizeof text);
            if (std::string(text) == "Pellin_s Soft Screensaver v" VERSION_TEXT ".") return c;
        }
        return nullptr;
    }

    HWND dialog = nullptr;
};

TEST_F(OpenDialog, StartsWithRangeBigIconAndTip) {
    EXPECT_EQ(trackbarWnd, GetDlgItem(dialog, TrackbarId));
    EXPECT_EQ(linkWnd, GetDlgItem(dialog, LinkId));
    EXPECT_EQ(SendMessageA(trackbarWnd, TBM_GETRANGEMIN, 0, 0), 1);
    EXPECT_EQ(SendMessageA(trackbarWnd, TBM_GETRANGEMAX, 0, 0), 99999);
    EXPECT_EQ(ThumbPosition(), 5000);
    EXPECT_FALSE(StoredSetting().has_value()) << "opening stores nothing";
    EXPECT_NE(SendMessageA(dialog, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), 0);

    // One tool: the trackbar's whole client area, watched by the tooltip itself.
    ASSERT_NE(tipWnd, nullptr);
    EXPECT_EQ(GetWindow(tipWnd, GW_OWNER), dialog);
    EXPECT_NE(GetWindowLongA(tipWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(SendMessageA(tipWnd, TTM_GETTOOLCOUNT, 0, 0), 1);
    TOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    ASSERT_TRUE(SendMessageA(tipWnd, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.uFlags & TTF_SUBCLASS, static_cast<UINT>(TTF_SUBCLASS));
    EXPECT_EQ(tool.hwnd, trackbarWnd);
    EXPECT_EQ(tool.uId, 0u);
    RECT client;
    GetClientRect(trackbarWnd, &client);
    EXPECT_TRUE(EqualRect(&tool.rect, &client));
    EXPECT_EQ(TipText(), "5000");
}

TEST_F(OpenDialog, AnyNotificationPutsTheThumbIntoTheTipWithoutLeadingZeros) {
    const struct {
        int thumb;
        const char* tip;
    } cases[] = {{31415, "31415"}, {99999, "99999"}, {1, "1"}};
    for (const auto& c : cases) {
        // FALSE asks for no repaint, so the new tip is down to the notification passed in below.
        SendMessageA(trackbarWnd, TBM_SETPOS, FALSE, c.thumb);
        NMHDR header = {dialog, 0, NM_FIRST - 99};  // from no control, any code
        EXPECT_EQ(OptionsDlgProc(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), TRUE);
        EXPECT_STREQ(tipInfo.lpszText, c.tip);
        // The tip's text is no separate copy but a pointer into numberText, at most nine
        // characters in, which lets leading zeros be passed over.
        EXPECT_GE(tipInfo.lpszText, numberText);
        EXPECT_LT(tipInfo.lpszText, numberText + 10);
        EXPECT_EQ(TipText(), c.tip);
    }
}

TEST_F(OpenDialog, ResultsOfTheOtherMessages) {
    const LPARAM farAway = MAKELPARAM(2, 2);
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        INT_PTR result;
    } cases[] = {
        {"Apply", WM_COMMAND, ApplyButtonId, 0, TRUE},
        {"Apply with a notification code", WM_COMMAND, MAKEWPARAM(ApplyButtonId, BN_DOUBLECLICKED), 0, FALSE},
        {"OK with a notification code", WM_COMMAND, MAKEWPARAM(IDOK, EN_CHANGE), 0, FALSE},
        {"another command", WM_COMMAND, 114, 0, FALSE},
        {"mouse move away from the link", WM_MOUSEMOVE, 0, farAway, TRUE},
        {"press away from the link", WM_LBUTTONDOWN, MK_LBUTTON, farAway, TRUE},
        {"trackbar scroll", WM_HSCROLL, TB_THUMBTRACK, 0, FALSE},
        {"cursor", WM_SETCURSOR, 0, 0, FALSE},
        {"paint", WM_PAINT, 0, 0, FALSE},
    };
    for (const auto& c : cases) {
        // Without this, the value stored by the Apply row would still be there in the rows after
        // it.
        ClearSetting();
        // The procedure is called directly because SendMessageA would return the dialog manager's
        // result, which for most messages is not the procedure's own TRUE or FALSE.
        EXPECT_EQ(OptionsDlgProc(dialog, c.message, c.wParam, c.lParam), c.result) << c.name;
        // The condition holds for the plain Apply row alone, so each other row must leave the
        // registry empty.
        EXPECT_EQ(StoredSetting().has_value(), c.message == WM_COMMAND && c.result == TRUE) << c.name;
    }
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(shellCalls.empty());
}

TEST_F(OpenDialog, LinkIsBlueOnTheFaceColourAndOtherStaticsKeepTheirColours) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Two unusual colours serve as markers: if they are still in the device context afterwards,
    // the procedure did not touch it.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    HWND others[] = {TitleStatic(), GetDlgItem(dialog, 114)};
    for (HWND other : others) {
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(OptionsDlgProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(other)),
                  FALSE);
        EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
        EXPECT_EQ(GetBkColor(dc), RGB(4, 5, 6));
    }
    EXPECT_EQ(OptionsDlgProc(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(linkWnd)),
              reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE)));
    // A COLORREF holds blue in its third byte, 0x00BBGGRR, so this is pure blue.
    EXPECT_EQ(GetTextColor(dc), 0xFF0000u);
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));
    DeleteDC(dc);
}

TEST_F(OpenDialog, OnlyTheLinkIsUnderlined) {
    LOGFONTA font = {};
    HFONT used = reinterpret_cast<HFONT>(SendMessageA(linkWnd, WM_GETFONT, 0, 0));
    EXPECT_EQ(used, linkFont);
    ASSERT_NE(GetObjectA(used, sizeof font, &font), 0);
    EXPECT_TRUE(font.lfUnderline);
    LOGFONTA plain = {};
    // The title's font is the reference: the link's must agree with it in face and height and
    // differ in the underline.
    ASSERT_NE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(TitleStatic(), WM_GETFONT, 0, 0)), sizeof plain, &plain), 0);
    EXPECT_FALSE(plain.lfUnderline);
    EXPECT_STREQ(font.lfFaceName, plain.lfFaceName);
    EXPECT_EQ(font.lfHeight, plain.lfHeight);
}

TEST_F(OpenDialog, PressOnTheLinkOpensTheHomePageAndMovementShowsTheHand) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(handCursor, nullptr);
    EXPECT_NE(handCursor, LoadCursorA(nullptr, IDC_HAND)) << "an own copy, not the shared cursor";
    const struct {
        const char* name;
        UINT message;
        WPARAM keys;
        LPARAM at;
        bool opens, hand;
    } cases[] = {
        {"press on the link's centre", WM_LBUTTONDOWN, MK_LBUTTON, LinkCentre(), true, false},
        {"press on its top-left corner", WM_LBUTTONDOWN, MK_LBUTTON, At(linkWnd, 0, 0), true, false},
        {"press on its last pixel", WM_LBUTTONDOWN, MK_LBUTTON, At(linkWnd, -1, -1, true), true, false},
        {"press just past its bottom-right edge", WM_LBUTTONDOWN, MK_LBUTTON, At(linkWnd, 0, 0, true), false, false},
        {"press just left of it", WM_LBUTTONDOWN, MK_LBUTTON, At(linkWnd, -1, 2), false, false},
        {"press on the title", WM_LBUTTONDOWN, MK_LBUTTON, At(TitleStatic(), 3, 3), false, false},
        {"move over the link", WM_MOUSEMOVE, 0, LinkCentre(), false, true},
        {"drag over the link", WM_MOUSEMOVE, MK_LBUTTON, LinkCentre(), false, true},
        {"move over the title", WM_MOUSEMOVE, 0, At(TitleStatic(), 3, 3), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shellCalls.clear();
        // Each row starts from the arrow, so a hand left by an earlier row cannot pass for this
        // row's result.
        SetCursor(arrow);
        SendMessageA(dialog, c.message, c.keys, c.at);
        EXPECT_EQ(GetCursor(), c.hand ? handCursor : arrow);
        // Fatal, because the checks below read shellCalls[0], which must exist.
        ASSERT_EQ(shellCalls.size(), c.opens ? 1u : 0u);
        if (!c.opens) continue;
        EXPECT_EQ(shellCalls[0].owner, nullptr);
        EXPECT_EQ(shellCalls[0].verb, "open");
        EXPECT_EQ(shellCalls[0].file, HomePageUrl);
        EXPECT_FALSE(shellCalls[0].parameters);
        EXPECT_FALSE(shellCalls[0].directory);
        EXPECT_EQ(shellCalls[0].show, SW_SHOWDEFAULT);
    }
}

TEST_F(OpenDialog, DestroyReleasesTheFontAndTheCursor) {
    // The handles are copied while the dialog lives, so the checks after its end do not depend on
    // what the globals hold then.
    HFONT font = linkFont;
    HCURSOR hand = handCursor;
    ICONINFO info = {};
    ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    ASSERT_TRUE(GetIconInfo(hand, &info));
    // GetIconInfo makes new bitmaps that the caller must delete; the second call below is expected
    // to fail and makes none.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    DestroyWindow(dialog);
    // GetObjectType returns 0 for a handle that no longer names an object.
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_FALSE(GetIconInfo(hand, &info));
    EXPECT_FALSE(IsWindow(tipWnd)) << "the tooltip goes with its owner";
}

}  // namespace
