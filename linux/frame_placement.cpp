// Where the frame goes in a window and on the root window's monitors, and its shrink.
#include "linux/frame_placement.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "linux/saver_options.h"
#include "render/scene.h"

namespace {

// The 32-bit value nearest to a 64-bit one.
std::int32_t Nearest32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

FramePlacement PlaceInWindow(std::int32_t width, std::int32_t height, std::int32_t zoom) {
    FramePlacement placement = {};
    // The window is laid out as one monitor: the frame centred, cut to it. A window without pixels
    // has no monitor, so no frame.
    placement.layout = LayOutScreens({0, 0, width, height}, nullptr, 0, &zoom);
    placement.shrunk = width > 0 && height > 0 && (width < FrameSize || height < FrameSize);
    placement.readoutZoom = placement.shrunk ? 1 : FittingZoom(width, height, zoom);
    placement.layout.readoutX = placement.layout.readoutY = ReadoutInset * placement.readoutZoom;
    if (placement.shrunk) {
        placement.side = std::min(height, FrameSize);
        placement.x = PreviewOriginX(width, placement.side);
        placement.y = (height - placement.side) >> 1;
    }
    return placement;
}

namespace {

// The whole part of a number written as digits and perhaps a fraction, with blanks around it, at
// most `cap`; -1 when the text is no such number.
std::int64_t WholePart(const char* text, std::int64_t cap) {
    while (*text == ' ' || *text == '\t') ++text;
    if (*text < '0' || *text > '9') return -1;
    std::int64_t whole = 0;
    for (; *text >= '0' && *text <= '9'; ++text) whole = std::min(whole * 10 + (*text - '0'), cap);
    if (*text == '.') {
        ++text;
        while (*text >= '0' && *text <= '9') ++text;
    }
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '\0' ? whole : -1;
}

// The dots an inch at which the desktop draws each pixel once.
constexpr std::int64_t PlainDpi = 96;

// A density over 96 dots an inch, rounded down, 1 to MaxZoom: pixels over millimetres times 25.4
// (254 tenths) over 96, in whole numbers so that no rounding errs.
std::int32_t ZoomOfDensity(std::int64_t pixels, std::int64_t millimetres) {
    const std::int64_t zoom = pixels * 254 / (millimetres * 10 * PlainDpi);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(zoom, 1, MaxZoom));
}

}  // namespace

std::int32_t DesktopZoom(const char* xftDpi, std::int32_t widthPixels, std::int32_t heightPixels,
                         std::int32_t widthMillimetres, std::int32_t heightMillimetres) {
    // A fraction never carries the dots past a multiple of 96: only the whole part counts.
    const std::int64_t dpi = xftDpi != nullptr ? WholePart(xftDpi, PlainDpi * MaxZoom) : -1;
    if (dpi > 0)
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(dpi / PlainDpi, 1, MaxZoom));
    if (widthPixels <= 0 || heightPixels <= 0 || widthMillimetres <= 0 || heightMillimetres <= 0)
        return 1;
    return std::min(ZoomOfDensity(widthPixels, widthMillimetres),
                    ZoomOfDensity(heightPixels, heightMillimetres));
}

FramePlacement PlaceOnRoot(std::int32_t rootWidth, std::int32_t rootHeight,
                           const RootMonitor* monitors, int monitorCount) {
    // The monitors in root coordinates, which are the window's own.
    const auto count = static_cast<std::size_t>(monitorCount);
    std::vector<ScreenRect> rects(count);
    std::vector<std::int32_t> zooms(count);
    for (std::size_t m = 0; m < count; ++m) {
        const RootMonitor& monitor = monitors[m];
        rects[m] = {monitor.x, monitor.y, Nearest32(std::int64_t{monitor.x} + monitor.width),
                    Nearest32(std::int64_t{monitor.y} + monitor.height)};
        zooms[m] = monitor.zoom;
    }
    FramePlacement placement = {};
    placement.layout =
        LayOutScreens({0, 0, rootWidth, rootHeight}, rects.data(), monitorCount, zooms.data());
    placement.readoutZoom = 1;
    // The readout goes on the primary monitor, or on the first one listed, at its zoom; with none
    // listed, LayOutScreens has put it on the root's own corner.
    if (monitorCount > 0) {
        const RootMonitor* primary = std::find_if(monitors, monitors + monitorCount,
                                                  [](const RootMonitor& m) { return m.primary; });
        if (primary == monitors + monitorCount) primary = monitors;
        // A monitor listed again (mirrored displays) shows the frame at the zoom of its first
        // listing.
        const RootMonitor* first = std::find_if(monitors, primary, [&](const RootMonitor& m) {
            return m.x == primary->x && m.y == primary->y && m.width == primary->width &&
                   m.height == primary->height;
        });
        const std::int32_t zoom = FittingZoom(primary->width, primary->height, first->zoom);
        const std::int64_t inset = std::int64_t{ReadoutInset} * zoom;
        placement.readoutZoom = zoom;
        placement.layout.readoutX = Nearest32(primary->x + inset);
        placement.layout.readoutY = Nearest32(primary->y + inset);
    }
    return placement;
}

void ShrinkFrame(const std::uint32_t* frame, std::int32_t side, std::uint32_t* out) {
    std::fill(out, out + side * side, 0u);
    // Where each source column (and, the frame being square, each source row) lands.
    std::int32_t lands[FrameSize];
    for (std::int32_t c = 0; c < FrameSize; ++c) lands[c] = (2 * c + 1) * side / (2 * FrameSize);
    for (std::int32_t row = 0; row < FrameSize; ++row) {
        // Picture row `row` is the buffer's row 479 - row.
        const std::uint32_t* source = frame + (FrameSize - 1 - row) * FrameSize;
        std::uint32_t* target = out + lands[row] * side;
        for (std::int32_t col = 0; col < FrameSize; ++col) {
            std::uint32_t& pixel = target[lands[col]];
            pixel = std::max(pixel, source[col]);
        }
    }
}

namespace {

// The frame enlarged `zoom` times centred on a buffer of the given size, whose pixels are those of
// an output `extentX` x `extentY` counted from its top left, cut to the buffer. Worked out in 64
// bits: a side of any size.
FrameBlit CentreOn(std::int64_t width, std::int64_t height, std::int64_t extentX,
                   std::int64_t extentY, std::int32_t zoom) {
    const std::int64_t side = std::int64_t{FrameSize} * zoom;
    const std::int64_t originX = FrameOrigin(extentX, zoom), originY = FrameOrigin(extentY, zoom);
    const std::int64_t x0 = std::max<std::int64_t>(originX, 0);
    const std::int64_t y0 = std::max<std::int64_t>(originY, 0);
    const std::int64_t x1 = std::min(originX + side, width);
    const std::int64_t y1 = std::min(originY + side, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<std::int32_t>(x0),           static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(x1 - x0),      static_cast<std::int32_t>(y1 - y0),
            static_cast<std::int32_t>(x0 - originX), static_cast<std::int32_t>(y0 - originY),
            zoom};
}

// Whether a buffer of the given size is one the saver makes (sides of any size, no overflow).
bool Fits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaxOutputBufferBytes / 4 / height;
}

// The pixels left of a side of the given length, 1 or more, when every k-th is kept.
std::int64_t EveryKth(std::int64_t side, std::int64_t k) {
    return (side + k - 1) / k;
}

// The least k for which every k-th pixel each way of a picture of the given size, 1 x 1 or more,
// makes a buffer that Fits. Fewer pixels fit no worse, so k is found by halving the range from 1
// to the longer side, where one pixel is left: some 60 steps at the most, where trying one k after
// another takes a step for every k below the answer (8 x 10^14 for a side of (2^31 - 1)^2).
std::int64_t ScaleDown(std::int64_t width, std::int64_t height) {
    std::int64_t low = 1, high = std::max(width, height);
    while (low < high) {
        const std::int64_t k = low + (high - low) / 2;
        if (Fits(EveryKth(width, k), EveryKth(height, k))) {
            high = k;
        } else {
            low = k + 1;
        }
    }
    return low;
}

}  // namespace

OutputPicture PlaceOnOutput(std::int32_t modeWidth, std::int32_t modeHeight, std::int32_t scale,
                            std::int32_t logicalWidth, std::int32_t logicalHeight, bool viewporter,
                            bool reachPastEdge, std::int32_t zoom) {
    const std::int64_t s = std::max(scale, 1);
    std::int64_t modeW = modeWidth, modeH = modeHeight;
    std::int64_t logicalW = logicalWidth, logicalH = logicalHeight;
    if (modeW <= 0 || modeH <= 0) {
        modeW = logicalW > 0 && logicalH > 0 ? logicalW * s : FrameSize;
        modeH = logicalW > 0 && logicalH > 0 ? logicalH * s : FrameSize;
    }
    if (logicalW <= 0 || logicalH <= 0) {
        logicalW = std::max<std::int64_t>(modeW / s, 1);
        logicalH = std::max<std::int64_t>(modeH / s, 1);
    }
    OutputPicture picture = {};
    picture.scale = 1;
    picture.readoutX = picture.readoutY = ReadoutInset;
    // `density`: the buffer's pixels a side of each of the surface's units, rounded down, which
    // AutoZoom takes.
    const auto make = [&](std::int64_t width, std::int64_t height, std::int64_t extentX,
                          std::int64_t extentY, std::int64_t density) {
        const std::int64_t wanted = zoom == static_cast<std::int32_t>(AutoZoom) ? density : zoom;
        const std::int32_t fits = FittingZoom(
            extentX, extentY, static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, 1, MaxZoom)));
        picture.width = static_cast<std::int32_t>(width);
        picture.height = static_cast<std::int32_t>(height);
        picture.blit = CentreOn(width, height, extentX, extentY, fits);
        picture.readoutX = picture.readoutY = ReadoutInset * picture.blit.zoom;
    };

    // The surface's size times the scale, in the output's pixels. Short of the mode by fewer than
    // `scale` columns or rows, which the surface does not reach, it is the whole output, and the
    // frame is centred on that (the buffers a unit larger, to reach them, where they may); a
    // smaller surface has it centred on its own.
    const std::int64_t width = logicalW * s, height = logicalH * s;
    if (width <= modeW && height <= modeH) {
        const bool wholeX = modeW - width < s, wholeY = modeH - height < s;
        const std::int64_t w = reachPastEdge && wholeX && width < modeW ? width + s : width;
        const std::int64_t h = reachPastEdge && wholeY && height < modeH ? height + s : height;
        if (Fits(w, h)) {
            make(w, h, wholeX ? modeW : width, wholeY ? modeH : height, s);
            picture.scale = static_cast<std::int32_t>(s);
            return picture;
        }
    }
    if (viewporter) {
        // The mode's pixels, or every k-th of them each way, drawn over the whole surface.
        const std::int64_t k = ScaleDown(modeW, modeH);
        const std::int64_t w = EveryKth(modeW, k), h = EveryKth(modeH, k);
        make(w, h, w, h, std::min(w / logicalW, h / logicalH));
        picture.viewWidth = static_cast<std::int32_t>(logicalW);
        picture.viewHeight = static_cast<std::int32_t>(logicalH);
        return picture;
    }
    if (Fits(logicalW, logicalH)) make(logicalW, logicalH, logicalW, logicalH, 1);
    return picture;
}
