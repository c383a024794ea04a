// The full-screen layout: the window over the virtual screen and the frame on each monitor.
#include "host/screen_layout.h"

#include <algorithm>

#include "host/launch_logic.h"
#include "render/scene.h"

namespace {

// Turns the virtual screen and its monitor rectangles into window coordinates. LayOutScreens drops
// empty and repeated monitors, and BlitOnto centres the frame on each one left and clips it there.
bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The frame centred on one monitor, in window coordinates, cut to what lies on that monitor.
FrameBlit BlitOnto(const ScreenRect& monitor, const ScreenRect& window) {
    const std::int32_t left = monitor.left - window.left, top = monitor.top - window.top;
    const std::int32_t width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
    const std::int32_t originX = left + FrameOrigin(width), originY = top + FrameOrigin(height);
    // On a 320-wide monitor at the window's left edge originX is -80, so x0 is 0, x1 is 320 and
    // the part starts at frame column 80.
    const std::int32_t x0 = std::max(originX, left), y0 = std::max(originY, top);
    const std::int32_t x1 = std::min(originX + FrameSize, left + width);
    const std::int32_t y1 = std::min(originY + FrameSize, top + height);
    return {x0, y0, x1 - x0, y1 - y0, x0 - originX, y0 - originY};
}

}  // namespace

ScreenLayout LayOutScreens(ScreenRect virtualScreen, const ScreenRect* monitors, int monitorCount) {
    ScreenLayout layout = {};
    layout.window = virtualScreen;
    // The primary monitor starts at (0, 0), so with a virtual screen from -1920 the readout lands
    // at 1930 in the window.
    layout.readoutX = ReadoutInset - virtualScreen.left;
    layout.readoutY = ReadoutInset - virtualScreen.top;
    if (monitorCount == 0) {
        // Points at the by-value parameter, which lives until the return.
        monitors = &virtualScreen;
        monitorCount = 1;
    }
    // The limit counts blits made, so skipped monitors use up no slot.
    for (int m = 0; m < monitorCount && layout.blitCount < MaxMonitors; ++m) {
        const ScreenRect& monitor = monitors[m];
        if (monitor.right <= monitor.left || monitor.bottom <= monitor.top) continue;
        // Only earlier entries are compared, so the first of several equal rectangles is kept.
        if (std::any_of(monitors, monitors + m,
                        [&](const ScreenRect& r) { return SameRect(r, monitor); }))
            continue;
        layout.blits[layout.blitCount++] = BlitOnto(monitor, virtualScreen);
    }
    return layout;
}
