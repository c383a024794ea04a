// Where the 480 x 480 frame goes in the Linux saver's X11 window or on the root window's monitors,
// and the shrink of the frame for a window smaller than it: pure arithmetic, built and tested
// anywhere.
#pragma once

#include <cstdint>

#include "common/screen_layout.h"

// How one frame is shown. Unscaled, the frame's parts go where layout.blits say; shrunk (a
// window smaller than the frame either way, as XScreenSaver's preview is), the frame is shrunk
// to a side x side square at (x, y) and drawn with the preview's shading, every point white.
// The readout is at (layout.readoutX, layout.readoutY) either way.
struct FramePlacement {
    bool shrunk;
    std::int32_t side, x, y;  // the square, when shrunk
    ScreenLayout layout;      // window coordinates
};

// The frame in a window of the given size: centred unscaled as on a monitor when the window is
// at least the frame's size both ways; otherwise shrunk to the window's height (or to the frame's
// own size when the window is taller than that) and centred the same way.
FramePlacement PlaceInWindow(std::int32_t width, std::int32_t height);

// A monitor as XRandR reports it, in root-window coordinates.
struct RootMonitor {
    std::int32_t x, y, width, height;
    bool primary;
};

// The frame unscaled on every monitor of a root window of the given size: centred on each,
// cut to it, and the readout at (10, 10) of the primary monitor (of the first one listed when
// none is primary, of the root window when none is listed).
FramePlacement PlaceOnRoot(std::int32_t rootWidth, std::int32_t rootHeight,
                           const RootMonitor* monitors, int monitorCount);

// Shrinks a frame (FramePixels words, rows bottom-up) into side x side pixels, top row first,
// side 1 to 480. Every source pixel falls on the destination pixel under its centre: source
// column c, counted from the left, lands on column (2c + 1) * side / 960, rounded down, and rows
// likewise, counted from the picture's top. Each destination pixel keeps the brightest of the
// pixels that fall on it.
void ShrinkFrame(const std::uint32_t* frame, std::int32_t side, std::uint32_t* out);
