// The saver window's procedure, a thin switch of messages to their handlers.
#include "windows/saver_window.h"

#include "common/fps_text.h"
#include "common/saver_settings.h"
#include "windows/fps_overlay.h"
#include "windows/launch_values.h"
#include "windows/render_loops.h"
#include "windows/screens.h"
#include "windows/system_library.h"

HANDLE renderThread = nullptr;

namespace {

constexpr SIZE_T RenderStackBytes = 8192;
// WM_DPICHANGED, from systems newer than the ones the headers target by default.
constexpr UINT DpiChangedMessage = 0x02E0;

using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);

// The state of the console's displays, which the system reports as one: off only when every
// display is off. Its data is a DWORD: 0 off, 1 on, 2 dimmed.
constexpr GUID ConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr DWORD DisplayOff = 0;
HPOWERNOTIFY displayStateNotice = nullptr;

LRESULT StartSaver(HWND window) {
    // Recorded first, so that the render thread can draw from its first turn.
    saverWnd = window;
    lastFpsTicks = GetTickCount();
    SetTimer(nullptr, 0, ReadoutPeriodMs, FpsTimerProc);
    DWORD threadId;
    // Full screen, the displays' power state is followed, so that no frame is built while they
    // are all off.
    displaysOff.store(false);
    if (parentWnd == nullptr)
        displayStateNotice = RegisterPowerSettingNotification(window, &ConsoleDisplayState,
                                                              DEVICE_NOTIFY_WINDOW_HANDLE);
    renderThread = CreateThread(nullptr, RenderStackBytes, renderBody, nullptr, 0, &threadId);
    return reinterpret_cast<LRESULT>(renderThread);
}

LRESULT StopSaver() {
    if (displayStateNotice != nullptr) UnregisterPowerSettingNotification(displayStateNotice);
    displayStateNotice = nullptr;
    // The thread finishes the turn it is in; after that nothing touches the buffers any more.
    renderStopRequested.store(true);
    WaitForSingleObject(renderThread, INFINITE);
    CloseHandle(renderThread);
    PostQuitMessage(0);
    return 0;
}

LRESULT EraseBackground(HWND window) {
    // The whole client area as it is now, which follows the monitors when they change.
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
    // Painted over, the frame is copied whole by the next full-screen blit.
    wholeFrameDue.store(true);
    return ReleaseDC(window, dc);
}

// A monitor came or went or changed its mode: the full-screen window covers the new virtual
// screen, erased black, and the render thread's next blit uses the new frame positions. The
// preview's window belongs to its parent and stays as it is.
LRESULT FollowDisplayChange(HWND window) {
    if (parentWnd != nullptr) return 0;
    ShareScreenLayout(ReadScreenLayout());
    const ScreenRect& r = screenLayout.window;
    SetWindowPos(window, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// The displays' power state changed: frames stop while all are off and go on once one is on
// again (dimmed counts as on).
LRESULT FollowPowerSetting(WPARAM event, LPARAM data) {
    if (event != PBT_POWERSETTINGCHANGE || data == 0) return TRUE;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (IsEqualGUID(setting->PowerSetting, ConsoleDisplayState) &&
        setting->DataLength >= sizeof(DWORD)) {
        DWORD state;
        CopyMemory(&state, setting->Data, sizeof state);
        displaysOff.store(state == DisplayOff);
    }
    return TRUE;
}

// Closes the saver if the platform's screen-saver password check allows it, or if there is no
// check to ask.
LRESULT CheckPasswordAndClose(HWND window) {
    HMODULE library = LoadSystemLibrary("PASSWORD.CPL");
    if (library == nullptr) return PostMessageA(window, WM_CLOSE, 0, 0);
    auto verify = reinterpret_cast<VerifyScreenSavePwdFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "VerifyScreenSavePwd")));
    if (verify == nullptr || verify(window)) PostMessageA(window, WM_CLOSE, 0, 0);
    FreeLibrary(library);
    return 0;
}

}  // namespace

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return StartSaver(window);
        case WM_DESTROY:
            return StopSaver();
        case WM_ERASEBKGND:
            return EraseBackground(window);
        case WM_DISPLAYCHANGE:
            return FollowDisplayChange(window);
        case WM_POWERBROADCAST:
            return FollowPowerSetting(wParam, lParam);
        // The window is laid out in physical pixels over every monitor: a monitor's scale is no
        // reason to move or size it.
        case DpiChangedMessage:
            return 0;
        case WM_SETCURSOR:
            return reinterpret_cast<LRESULT>(SetCursor(nullptr));
        // No system command is carried out, closing and starting a screen saver included.
        case WM_SYSCOMMAND:
            return (wParam == SC_CLOSE || wParam == SC_SCREENSAVE) ? 0 : 1;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            return CheckPasswordAndClose(window);
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}
