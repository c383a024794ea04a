// The monitors read from the system, and the layout handed to the render thread.
#include "windows/screens.h"

#include <windows.h>

// The system's callback collects monitor rectangles into a fixed array, LayOutScreens turns them
// into a layout, and sharing it stores one copy here and publishes another.
ScreenLayout screenLayout = {{0, 0, 0, 0}, ReadoutInset, ReadoutInset, 0, {}};
Handoff<ScreenLayout> layoutHandoff;

namespace {

struct MonitorList {
    ScreenRect rects[MaxMonitors];
    int count;
};

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
    MonitorList& monitors = *reinterpret_cast<MonitorList*>(list);
    monitors.rects[monitors.count++] = {rect->left, rect->top, rect->right, rect->bottom};
    // FALSE ends the enumeration once the array is full, so the index above stays below
    // MaxMonitors and further monitors are left out.
    return monitors.count < MaxMonitors;
}

}  // namespace

ScreenLayout ReadScreenLayout() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The origin is negative when a monitor lies left of or above the primary one: left -1920 and
    // width 3840 give right 1920.
    const ScreenRect virtualScreen = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                      top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    MonitorList monitors = {};
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return LayOutScreens(virtualScreen, monitors.rects, monitors.count);
}

void ShareScreenLayout(const ScreenLayout& layout) {
    screenLayout = layout;
    Publish(layoutHandoff, layout);
}
