// Where the frame goes: centred on a screen side, in a preview window, and on every monitor.
#include "common/screen_layout.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "render/scene.h"

namespace {

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();

bool SameRect(const ScreenRect& a, const ScreenRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One axis of a monitor's copy: where it starts in window coordinates, how many of the frame's
// columns (or rows) it shows, and the first of them.
struct Span {
    std::int64_t at, length, frameAt;
};

// The frame enlarged `zoom` times centred on a monitor's side from `start` to `end`, cut to it and
// to the window's side from `windowStart` to `windowEnd`, and to window coordinates that 32 bits
// hold.
Span SpanOnto(std::int64_t start, std::int64_t end, std::int64_t windowStart,
              std::int64_t windowEnd, std::int32_t zoom) {
    const std::int64_t origin = start + FrameOrigin(end - start, zoom);
    const std::int64_t first = std::max({origin, start, windowStart});
    const std::int64_t last =
        std::min({origin + std::int64_t{FrameSize} * zoom, end, windowEnd, windowStart + Int32Max});
    return {first - windowStart, last - first, first - origin};
}

// The frame at the zoom that the monitor wants, or the largest that fits on it, centred on it in
// window coordinates, cut to what lies on that monitor and in the window; nothing when no part of
// it does.
std::optional<FrameBlit> BlitOnto(const ScreenRect& monitor, const ScreenRect& window,
                                  std::int32_t wanted) {
    const std::int32_t zoom = FittingZoom(std::int64_t{monitor.right} - monitor.left,
                                          std::int64_t{monitor.bottom} - monitor.top, wanted);
    const Span x = SpanOnto(monitor.left, monitor.right, window.left, window.right, zoom);
    const Span y = SpanOnto(monitor.top, monitor.bottom, window.top, window.bottom, zoom);
    if (x.length <= 0 || y.length <= 0) return std::nullopt;
    // Each value now lies between 0 and 2^31 - 1.
    return FrameBlit{static_cast<std::int32_t>(x.at),
                     static_cast<std::int32_t>(y.at),
                     static_cast<std::int32_t>(x.length),
                     static_cast<std::int32_t>(y.length),
                     static_cast<std::int32_t>(x.frameAt),
                     static_cast<std::int32_t>(y.frameAt),
                     zoom};
}

// The 32-bit value nearest to a 64-bit one.
std::int32_t Nearest32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp(value, Int32Min, Int32Max));
}

}  // namespace

std::int64_t FrameOrigin(std::int64_t screenExtent, std::int32_t zoom) {
    // Half the overhang, rounded towards minus infinity: the frame's side being even, that is half
    // the screen's side, rounded down, less half the enlarged frame's, which no side overflows.
    static_assert(FrameSize % 2 == 0);
    return (screenExtent >> 1) - std::int64_t{FrameSize / 2} * zoom;
}

std::int32_t FittingZoom(std::int64_t width, std::int64_t height, std::int32_t wanted) {
    const std::int64_t fits = std::min(width, height) / FrameSize;
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(1, std::min<std::int64_t>(wanted, fits)));
}

std::int32_t PreviewOriginX(std::int32_t width, std::int32_t height) {
    return (width - height) >> 1;
}

ScreenLayout LayOutScreens(ScreenRect virtualScreen, const ScreenRect* monitors, int monitorCount,
                           const std::int32_t* zooms) {
    ScreenLayout layout = {};
    layout.window = virtualScreen;
    layout.readoutX = Nearest32(ReadoutInset - std::int64_t{virtualScreen.left});
    layout.readoutY = Nearest32(ReadoutInset - std::int64_t{virtualScreen.top});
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
        const std::int32_t wanted = zooms != nullptr ? zooms[m] : 1;
        if (const std::optional<FrameBlit> blit = BlitOnto(monitor, virtualScreen, wanted))
            layout.blits[layout.blitCount++] = *blit;
    }
    return layout;
}
