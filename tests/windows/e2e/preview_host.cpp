// Plays the display settings' part in preview tests: opens a window with a client area of the
// given size at the given place, starts the saver with "/p <handle>" in it, keeps the window's
// messages going while the saver runs, and exits with the saver's exit code (124 when it was
// still running after the given number of seconds, and then ends it). A second after the start
// it prints each child window it has: "child <class> <x> <y> <width> <height> <style>", the
// rectangle in the host's client coordinates and the style in hexadecimal. With "close" after
// the seconds, the host destroys its window when they have passed, as the display settings do
// when they close, and then waits up to 15 seconds more for the saver to end.
//   preview_host <saver path> <width> <height> <x> <y> <seconds> [close]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK HostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK PrintChild(HWND child, LPARAM host) {
    char name[64] = "";
    GetClassNameA(child, name, sizeof name);
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(host), reinterpret_cast<POINT*>(&r), 2);
    std::printf("child %s %ld %ld %ld %ld %08lx\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top,
                static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)));
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) return 2;
    const bool closeHost = argc == 8 && std::string(argv[7]) == "close";
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int x = std::atoi(argv[4]), y = std::atoi(argv[5]);
    DWORD limit = static_cast<DWORD>(std::atoi(argv[6])) * 1000;

    WNDCLASSA hostClass = {};
    hostClass.lpfnWndProc = HostWndProc;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    hostClass.lpszClassName = "PreviewHost";
    RegisterClassA(&hostClass);
    HWND host = CreateWindowExA(0, "PreviewHost", "preview", WS_POPUP | WS_VISIBLE, x, y, width, height,
                                nullptr, nullptr, hostClass.hInstance, nullptr);
    if (host == nullptr) return 3;

    std::string command = std::string("\"") + argv[1] + "\" /p " +
                          std::to_string(static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(host)));
    std::printf("%s\n", command.c_str());
    std::fflush(stdout);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION saver = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver))
        return 4;

    const DWORD start = GetTickCount();
    DWORD exitCode = 124;
    bool printed = false;
    for (;;) {
        if (!printed && GetTickCount() - start > 1000) {
            EnumChildWindows(host, PrintChild, reinterpret_cast<LPARAM>(host));
            std::fflush(stdout);
            printed = true;
        }
        const DWORD waited = MsgWaitForMultipleObjects(1, &saver.hProcess, FALSE, 50, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0) {
            GetExitCodeProcess(saver.hProcess, &exitCode);
            break;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (GetTickCount() - start > limit) {
            if (closeHost && host != nullptr) {
                DestroyWindow(host);
                host = nullptr;
                limit += 15000;
                continue;
            }
            TerminateProcess(saver.hProcess, 124);
            break;
        }
    }
    if (host != nullptr) DestroyWindow(host);
    return static_cast<int>(exitCode);
}
