// Where the 480 x 480 frame goes in the Linux saver's X11 window or on the root window's monitors,
// and the shrink of the frame for a window smaller than it: pure arithmetic, built and tested
// anywhere.
#pragma once

#include <cstdint>

#include "common/screen_layout.h"

// How one frame is shown. Unshrunk, the frame's parts go where layout.blits say, each pixel a
// block as large as the blit's zoom; shrunk (a window smaller than the frame either way, as
// XScreenSaver's preview is), the frame is shrunk to a side x side square at (x, y) and drawn
// with the preview's shading, every point white. The readout is at (layout.readoutX,
// layout.readoutY) either way, enlarged readoutZoom times.
struct FramePlacement {
    bool shrunk;
    std::int32_t side, x, y;   // the square, when shrunk
    ScreenLayout layout;       // window coordinates
    std::int32_t readoutZoom;  // 1 to MaxZoom
};

// The frame in a window of the given size: centred as on a monitor at the zoom wanted, or the
// largest that fits (FittingZoom), when the window is at least the frame's size both ways, the
// readout ReadoutInset times that zoom from its corner and enlarged as the frame is; otherwise
// shrunk to the window's height (or to the frame's own size when the window is taller than that)
// and centred the same way, the readout at zoom 1. A window without pixels (a side below 1) shows
// nothing: no shrunk square and no copy of the frame.
FramePlacement PlaceInWindow(std::int32_t width, std::int32_t height, std::int32_t zoom = 1);

// The zoom an X11 desktop wants where the saver is not told one: its fonts' dots an inch over 96,
// rounded down, from the Xft.dpi resource as written (`xftDpi`: digits, perhaps a fraction, blanks
// around them; null when the resource is not set); where that names no positive number, the
// monitor's own density from its size in pixels and in millimetres (as XRandR reports it, 0 when
// not known), over 96 dots an inch, the lesser of its two sides'; 1 when neither is told. 1 to
// MaxZoom.
std::int32_t DesktopZoom(const char* xftDpi, std::int32_t widthPixels, std::int32_t heightPixels,
                         std::int32_t widthMillimetres, std::int32_t heightMillimetres);

// A monitor as XRandR reports it, in root-window coordinates, and the zoom wanted on it.
struct RootMonitor {
    std::int32_t x, y, width, height;
    bool primary;
    std::int32_t zoom = 1;
};

// The frame on every monitor of a root window of the given size, at the zoom the monitor wants
// or the largest that fits on it: centred on each, cut to it and to the root window, and the
// readout, enlarged as the frame there is, ReadoutInset times that zoom from the top-left corner
// of the primary monitor (of the first one listed when none is primary; of the root window, at
// zoom 1, when none is listed). Worked out in 64 bits, for values of any size: a monitor reaching
// past the 32-bit range is cut at its end.
FramePlacement PlaceOnRoot(std::int32_t rootWidth, std::int32_t rootHeight,
                           const RootMonitor* monitors, int monitorCount);

// The largest buffer the saver makes for one output, in bytes: an 8K output's in its own pixels
// (7680 x 4320) fits; beyond it the picture is made smaller and the compositor scales it up.
inline constexpr std::int64_t MaxOutputBufferBytes = std::int64_t{1} << 27;

// What the Wayland saver shows on one output: buffers of width x height pixels, their rows 4 bytes
// a pixel, given to the surface with buffer scale `scale`, or, when viewWidth is not 0, at scale 1
// and drawn by the compositor over viewWidth x viewHeight of the surface's units (a viewport).
// width is 0 when no buffer can be made. The frame goes where blit says, cut to the buffer, each
// of its pixels a block of blit.zoom x blit.zoom of the buffer's pixels, the readout at (readoutX,
// readoutY), enlarged as the frame is.
struct OutputPicture {
    std::int32_t width, height, scale;
    std::int32_t viewWidth, viewHeight;
    FrameBlit blit;
    std::int32_t readoutX, readoutY;
};

// The picture for an output whose current mode is modeWidth x modeHeight pixels (0 x 0 when not
// told), whose integer scale is `scale` and on which the surface is logicalWidth x logicalHeight
// of its units (0 x 0 when the compositor leaves the size to the client: the mode's over the
// scale). Where the logical size times the scale is the mode's size, the buffers are the output's
// pixels; where it falls short by less than the scale (the mode is no multiple of it), they are
// the surface's size times the scale and the frame is centred on the whole mode, the compositor
// showing black in the columns or rows the surface leaves; or, `reachPastEdge` (a surface that the
// compositor draws at its own size, beyond the output's edge if need be, over whatever lies
// beneath: an overlay), one unit more that way, so that they cover those columns or rows too. A
// surface smaller still gets its size times the scale, the frame centred on it. Otherwise (a
// fractional scale the compositor rounds up for the client, or a buffer beyond
// MaxOutputBufferBytes) the buffers are the mode's size (the logical size times the scale when no
// mode is told), or the largest whole fraction of it that is small enough (every k-th pixel each
// way, k as small as it can be), scaled onto the surface through a viewport when `viewporter` is
// offered, and the surface's own size at scale 1 when not. The frame is centred on the buffers
// (on the whole mode where they are its pixels) enlarged `zoom` times in the buffers' pixels (1 to
// MaxZoom), or, at AutoZoom, as many times as the buffers have pixels a side of each of the
// surface's units, rounded down: the integer scale where the buffers take it, the real one (the
// mode's size over the logical size, 1.5 say, so 1) through a viewport, 1 at scale 1; in each case
// the largest zoom that fits when that does not (FittingZoom). The readout is ReadoutInset times
// that zoom from the buffer's top-left corner. Sizes are worked out in 64 bits, and values of any
// size are answered at once.
OutputPicture PlaceOnOutput(std::int32_t modeWidth, std::int32_t modeHeight, std::int32_t scale,
                            std::int32_t logicalWidth, std::int32_t logicalHeight, bool viewporter,
                            bool reachPastEdge, std::int32_t zoom = 1);

// Shrinks a frame (FramePixels words, rows bottom-up) into side x side pixels, top row first,
// side 1 to 480. Every source pixel falls on the destination pixel under its centre: source
// column c, counted from the left, lands on column (2c + 1) * side / 960, rounded down, and rows
// likewise, counted from the picture's top. Each destination pixel keeps the brightest of the
// pixels that fall on it.
void ShrinkFrame(const std::uint32_t* frame, std::int32_t side, std::uint32_t* out);
