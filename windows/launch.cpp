// The Windows saver's process entry: the four modes, the drawing modes' launch values, buffers and
// message loop.
#include "windows/launch.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>

#include "windows/command_line.h"
#include "windows/saver_window.h"
#include "windows/screens.h"
#include "windows/system_library.h"
#include "windows/render_loops.h"
#include "render/scene.h"
#include "render/setup.h"
#include "windows/options_dialog.h"
#include "windows/settings_store.h"

namespace {

// The two blocks of the drawing modes, locked from allocation to the end of the run.
HLOCAL pointSetBlock = nullptr;
HLOCAL frameBufferBlock = nullptr;

using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

[[noreturn]] void RunConfigure(std::uint32_t owner) {
    InitCommonControls();
    DialogBoxParamA(moduleInstance, MAKEINTRESOURCEA(OptionsDialogId), WindowFromNumber(owner),
                    OptionsDlgProc, 0);
    ExitProcess(0);
}

[[noreturn]] void RunChangePassword(std::uint32_t owner) {
    HMODULE library = LoadSystemLibrary("MPR.DLL");
    if (library == nullptr) ExitProcess(0);
    auto change = reinterpret_cast<PwdChangePasswordFn>(
        reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
    if (change != nullptr) change("SCRSAVE", WindowFromNumber(owner), 0, 0);
    FreeLibrary(library);
    ExitProcess(0);
}

// Allocates a movable block and locks it; the process ends quietly when either fails.
void* AllocateLocked(std::uint64_t bytes, HLOCAL& block) {
    if (bytes > SIZE_MAX) ExitProcess(0);
    block = LocalAlloc(LMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    void* address = LocalLock(block);
    if (address == nullptr) ExitProcess(0);
    return address;
}

[[noreturn]] void RunSaverWindow() {
    AllocateBuffers();
    if (RegisterSaverClass() == 0) {
        ReleaseBuffers();
        ExitProcess(0);
    }
    HWND window = CreateSaverWindow();
    if (window == nullptr) {
        ReleaseBuffers();
        ExitProcess(0);
    }
    ShowWindow(window, SW_SHOWNORMAL);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // WM_DESTROY has stopped the render thread by now, so nobody else uses the buffers.
    ReleaseBuffers();
    ExitProcess(0);
}

}  // namespace

void AllocateBuffers() {
    ReadSettings();
    // More points than the renderer is given would only hold memory and delay the window.
    NPoints = std::min(NPoints, MaxPointCount);
    auto* points = static_cast<PointParam*>(
        AllocateLocked(std::uint64_t{NPoints} * sizeof(PointParam), pointSetBlock));
    auto* frame = static_cast<std::uint32_t*>(
        AllocateLocked(FramePixels * sizeof(std::uint32_t), frameBufferBlock));
    SetUpRenderer(NPoints, points, frame);
}

void ReleaseBuffers() {
    LocalUnlock(pointSetBlock);
    LocalFree(pointSetBlock);
    LocalUnlock(frameBufferBlock);
    LocalFree(frameBufferBlock);
}

void SetUpFullScreen() {
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    // One window over every monitor; on a single monitor that is the screen at (0, 0).
    ShareScreenLayout(ReadScreenLayout());
    const ScreenRect& window = screenLayout.window;
    windowX = window.left;
    windowY = window.top;
    windowWidth = window.right - window.left;
    windowHeight = window.bottom - window.top;
    parentWnd = nullptr;
    windowExStyle = WS_EX_TOPMOST;
    windowStyle = WS_POPUP | WS_VISIBLE;
    renderBody = FullScreenLoop;
}

// The preview is a child of another process's window, and a child window must share its parent's
// DPI awareness, which may differ from the one this program declares: the UI thread takes the
// parent's before it creates the child. Systems without these functions have a single awareness.
static void MatchDpiAwarenessOf(HWND parent) {
    using DpiContext = HANDLE;
    using WindowContextFn = DpiContext(WINAPI*)(HWND);
    using SetThreadContextFn = DpiContext(WINAPI*)(DpiContext);
    HMODULE user32 = GetModuleHandleA("USER32.DLL");
    if (user32 == nullptr) return;
    auto windowContext = reinterpret_cast<WindowContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    auto setThreadContext = reinterpret_cast<SetThreadContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetThreadDpiAwarenessContext")));
    if (windowContext == nullptr || setThreadContext == nullptr) return;
    if (DpiContext context = windowContext(parent)) setThreadContext(context);
}

void SetUpPreview(std::uint32_t handle) {
    parentWnd = WindowFromNumber(handle);
    if (parentWnd == nullptr) RunConfigure(0);
    // The size is read in the parent's units, which are then the child's.
    MatchDpiAwarenessOf(parentWnd);
    RECT client;
    if (!GetClientRect(parentWnd, &client)) RunConfigure(handle);
    windowX = client.left;
    windowY = client.top;
    windowWidth = client.right - client.left;
    windowHeight = client.bottom - client.top;
    windowExStyle = 0;
    windowStyle = WS_CHILD | WS_VISIBLE;
    // Every preview point is drawn white, whatever its depth.
    SetShading(Shading::Preview);
    renderBody = PreviewLoop;
}

ATOM RegisterSaverClass() {
    WNDCLASSEXA saverClass = {};
    saverClass.cbSize = sizeof saverClass;
    saverClass.style = CS_HREDRAW | CS_VREDRAW;
    saverClass.lpfnWndProc = SaverWndProc;
    saverClass.hInstance = moduleInstance;
    saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    saverClass.lpszClassName = SaverClassName;
    return RegisterClassExA(&saverClass);
}

HWND CreateSaverWindow() {
    // WM_CREATE, inside this call, records saverWnd and starts the timer and the render thread.
    return CreateWindowExA(windowExStyle, SaverClassName, nullptr, windowStyle, windowX, windowY, windowWidth,
                           windowHeight, parentWnd, nullptr, moduleInstance, nullptr);
}

HWND WindowFromNumber(std::uint32_t number) {
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(number)));
}

void RunLaunch() {
    moduleInstance = GetModuleHandleA(nullptr);
    const LaunchRequest request = ReadCommandLine(GetCommandLineA());
    switch (request.mode) {
        case SaverMode::FullScreen: SetUpFullScreen(); break;
        case SaverMode::Preview: SetUpPreview(request.handle); break;
        case SaverMode::ChangePassword: RunChangePassword(request.handle);
        case SaverMode::Configure: RunConfigure(request.handle);
    }
    RunSaverWindow();
}
