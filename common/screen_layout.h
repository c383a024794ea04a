// Where the frame goes on a screen: centred on one side, in a preview window, and on each monitor
// of a desk, with the window that covers them all. Pure arithmetic on the sizes and rectangles
// the system reports, shared by every front end.
#pragma once

#include <cstdint>

#include "common/saver_settings.h"

// Where the 480-pixel frame, each pixel a zoom x zoom block (zoom 1 to MaxZoom), starts along a
// screen side of the given length so that it is centred: half the overhang, rounded towards minus
// infinity, so negative when the screen is smaller than the frame. Exact for a side of any length,
// with no overflow.
std::int64_t FrameOrigin(std::int64_t screenExtent, std::int32_t zoom = 1);

// The largest zoom, `wanted` at the most and 1 at the least, at which the enlarged frame fits
// within width x height: a screen too small for the zoom it wants takes the largest that fits.
std::int32_t FittingZoom(std::int64_t width, std::int64_t height, std::int32_t wanted);

// Left edge of the height x height square that the preview frame is stretched to, centred in a
// preview window of the given size.
std::int32_t PreviewOriginX(std::int32_t width, std::int32_t height);

// A rectangle in virtual-screen pixels, right and bottom exclusive. The primary monitor's top-left
// corner is (0, 0); monitors to its left or above it have negative coordinates.
struct ScreenRect {
    std::int32_t left, top, right, bottom;
};

// One monitor's copy of the frame, each of its pixels a zoom x zoom block: the part of the
// enlarged frame that lands on that monitor and where it lands in the window, which holds all of
// it. Frame rows count from the picture's top; at zoom 1 the enlarged frame is the frame.
struct FrameBlit {
    std::int32_t x, y;            // window client coordinates of the part's top-left corner
    std::int32_t width, height;   // size of the part, 1 to 480 x zoom each way
    std::int32_t frameX, frameY;  // its top-left corner in the enlarged frame
    std::int32_t zoom = 1;        // window pixels a side of each frame pixel
};

// Monitors beyond this many get the black background but no frame.
inline constexpr int MaxMonitors = 16;

// Everything the full-screen window needs to know about the screens at one moment.
struct ScreenLayout {
    ScreenRect window;                // the window's rectangle: the whole virtual screen
    std::int32_t readoutX, readoutY;  // where the readout goes in the window
    int blitCount;                    // the monitors that show the frame, each once
    FrameBlit blits[MaxMonitors];
};

// The layout for a virtual screen and the monitors on it. Each monitor shows the whole frame at
// the zoom it wants (zooms[m] for monitors[m], zooms[0] for the virtual screen when no monitor is
// listed, 1 for every one when zooms is null) or the largest that fits on it (FittingZoom),
// centred on it as FrameOrigin centres it, clipped to the monitor so that a monitor smaller than
// the frame never spills onto its neighbour, and to the window; a monitor of which no part of the
// frame lands in the window gets no copy. A monitor listed twice (mirrored displays) is shown
// once, at the zoom wanted for its first listing; with no monitor at all the virtual screen counts as one. Worked out in 64 bits, so that
// rectangles anywhere give a layout: the copies stop where window coordinates pass 2^31 - 1, and
// a readout beyond 32 bits is put at the end of their range.
ScreenLayout LayOutScreens(ScreenRect virtualScreen, const ScreenRect* monitors, int monitorCount,
                           const std::int32_t* zooms = nullptr);
