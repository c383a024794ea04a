// Where the frame goes: centred on a screen side, in a preview window, and on every monitor.
#include "common/screen_layout.h"

#include <algorithm>

#include "render/scene.h"

namespace {

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The frame centred on one monitor, in window coordinates, cut to what lies on that monitor.
FrameBlit BlitOnto(const ScreenRect& monitor, const ScreenRect& window) {
    const std::int32_t left = monitor.left - window.left, top = monitor.top - window.top;
    const std::int32_t width = monitor.right - monitor.left, height = monitor.bottom - monitor.top;
    const std::int32_t originX = left + FrameOrigin(width), originY = top + FrameOrigin(height);
    const std::int32_t x0 = std::max(originX, left), y0 = std::max(originY, top);
    const std::int32_t x1 = std::min(originX + FrameSize, left + width);
    const std::int32_t y1 = std::min(originY + FrameSize, top + height);
    return {x0, y0, x1 - x0, y1 - y0, x0 - originX, y0 - originY};
}

}  // namespace

std::int32_t FrameOrigin(std::int32_t screenExtent) {
    // Half the overhang, rounded towards minus infinity, in 16 bits.
    return static_cast<std::int16_t>(screenExtent - FrameSize) >> 1;
}

std::int32_t PreviewOriginX(std::int32_t width, std::int32_t height) {
    return (width - height) >> 1;
}

ScreenLayout LayOutScreens(ScreenRect virtualScreen, const ScreenRect* monitors, int monitorCount) {
    ScreenLayout layout = {};
    layout.window = virtualScreen;
    layout.readoutX = ReadoutInset - virtualScreen.left;
    layout.readoutY = ReadoutInset - virtualScreen.top;
    if (monitorCount == 0) {
        monitors = &virtualScreen;
        monitorCount = 1;
    }
    for (int m = 0; m < monitorCount && layout.blitCount < MaxMonitors; ++m) {
        const ScreenRect& monitor = monitors[m];
        if (monitor.right <= monitor.left || monitor.bottom <= monitor.top) continue;
        if (std::any_of(monitors, monitors + m,
                        [&](const ScreenRect& r) { return SameRect(r, monitor); }))
            continue;
        layout.blits[layout.blitCount++] = BlitOnto(monitor, virtualScreen);
    }
    return layout;
}
