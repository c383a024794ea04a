// The monitors as a Windows program sees them, and a change of one monitor's mode as the display
// settings make it:
//   monitors                      prints "virtual LEFT TOP WIDTH HEIGHT", then one line
//                                 "monitor LEFT TOP RIGHT BOTTOM primary|other DEVICE" a monitor
//   monitors mode DEVICE W H      sets that display (\\.\DISPLAY2, say) to W x H and applies it;
//                                 prints the system's answer to each of the two calls
// Exits with 1 when a call fails.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    std::printf("monitor %ld %ld %ld %ld %s %s\n", r.left, r.top, r.right, r.bottom,
                (info.dwFlags & MONITORINFOF_PRIMARY) ? "primary" : "other", info.szDevice);
    return TRUE;
}

int ChangeMode(const char* device, int width, int height) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG staged =
        ChangeDisplaySettingsExA(device, &mode, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr);
    const LONG applied = ChangeDisplaySettingsExA(nullptr, nullptr, nullptr, 0, nullptr);
    std::printf("staged %ld applied %ld\n", staged, applied);
    return staged == DISP_CHANGE_SUCCESSFUL && applied == DISP_CHANGE_SUCCESSFUL ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Physical pixels, as the saver sees them.
    SetProcessDPIAware();
    if (argc == 5 && std::strcmp(argv[1], "mode") == 0)
        return ChangeMode(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc != 1) return 2;
    std::printf("virtual %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN));
    return EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0) ? 0 : 1;
}
