// Fuzzes where the frame goes: in an X window (PlaceInWindow), on the root window's monitors
// (PlaceOnRoot), on a Wayland output (PlaceOnOutput) and on a desk of monitors (LayOutScreens),
// the bytes read as the sizes and corners they are handed, with what each promises.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "common/screen_layout.h"
#include "linux/frame_placement.h"
#include "render/scene.h"

namespace {

// The fuzzer's bytes read in order, as bytes or as 32-bit values of four bytes, little-endian;
// zeros past the end. Narrowed, the values are those X hands over: positions of 16 bits with
// sign, sizes of 16 bits without.
class Values {
public:
    Values(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}
    std::uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
    std::int32_t Any() {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) value |= std::uint32_t{Byte()} << (8 * k);
        return static_cast<std::int32_t>(value);
    }
    std::int32_t Position(bool narrowed) {
        const std::int32_t value = Any();
        return narrowed ? static_cast<std::int16_t>(value) : value;
    }
    std::int32_t Size(bool narrowed) {
        const std::int32_t value = Any();
        return narrowed ? static_cast<std::uint16_t>(value) : value;
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// Whether `length` pixels starting at `at` are centred on `extent` as the frame is: half the
// overhang, rounded towards minus infinity.
bool Centred(std::int64_t at, std::int64_t length, std::int64_t extent) {
    return 2 * at + length == extent - ((extent - length) & 1);
}

// A copy of the frame at a zoom of 1 to MaxZoom, 1 to 480 times the zoom pixels each way, lying
// within the enlarged frame and within a window or buffer of the given size.
void CheckBlit(const FrameBlit& b, std::int64_t width, std::int64_t height) {
    fuzz::Require(b.zoom >= 1 && b.zoom <= MaxZoom, "a copy's zoom is 1 to MaxZoom");
    const std::int64_t side = std::int64_t{FrameSize} * b.zoom;
    fuzz::Require(b.width >= 1 && b.width <= side && b.height >= 1 && b.height <= side,
                  "a copy is 1 to 480 times its zoom pixels each way");
    fuzz::Require(b.frameX >= 0 && std::int64_t{b.frameX} + b.width <= side && b.frameY >= 0 &&
                      std::int64_t{b.frameY} + b.height <= side,
                  "a copy lies within the enlarged frame");
    fuzz::Require(b.x >= 0 && std::int64_t{b.x} + b.width <= width && b.y >= 0 &&
                      std::int64_t{b.y} + b.height <= height,
                  "a copy lies within the window");
}

// A monitor of the given corner and size, in the window's coordinates, and the zoom it wants.
struct Area {
    std::int64_t x, y, width, height;
    std::int32_t wanted = 1;
};

// A monitor listed again (mirrored displays) is shown as first listed, at the zoom wanted there.
void ZoomsOfFirstListings(std::vector<Area>& areas) {
    for (auto m = areas.begin(); m != areas.end(); ++m) {
        const auto first = std::find_if(areas.begin(), m, [&](const Area& a) {
            return a.x == m->x && a.y == m->y && a.width == m->width && a.height == m->height;
        });
        if (first != m) m->wanted = first->wanted;
    }
}

// Whether a copy's zoom is the one the monitor wants where the frame enlarged so fits on it, else
// the largest that fits, else 1.
bool ZoomFor(const Area& m, const FrameBlit& b) {
    const std::int64_t room = std::min(m.width, m.height);
    const auto fits = [&](std::int64_t zoom) { return FrameSize * zoom <= room; };
    const std::int32_t wanted = std::max(m.wanted, 1);
    if (b.zoom == 1 && !fits(2)) return true;
    return b.zoom <= wanted && fits(b.zoom) && (b.zoom == wanted || !fits(b.zoom + 1));
}

bool Holds(const Area& m, const FrameBlit& b) {
    return b.x >= m.x && b.x + b.width <= m.x + m.width && b.y >= m.y &&
           b.y + b.height <= m.y + m.height;
}

bool CentredOn(const Area& m, const FrameBlit& b) {
    const std::int64_t side = std::int64_t{FrameSize} * b.zoom;
    return Holds(m, b) && ZoomFor(m, b) && Centred(b.x - b.frameX - m.x, side, m.width) &&
           Centred(b.y - b.frameY - m.y, side, m.height);
}

// The copies of a layout on `monitors`, in a window width x height: each within the window and
// the frame and centred on one of them, and each monitor wholly in the window, up to
// MaxMonitors of them, showing as much of the frame as it has room for.
void CheckCopies(const ScreenLayout& layout, std::int64_t width, std::int64_t height,
                 const std::vector<Area>& monitors) {
    fuzz::Require(layout.blitCount >= 0 && layout.blitCount <= MaxMonitors &&
                      layout.blitCount <= static_cast<int>(monitors.size()),
                  "at most one copy a monitor, and at most MaxMonitors");
    const FrameBlit* blits = layout.blits;
    const FrameBlit* blitsEnd = blits + layout.blitCount;
    for (const FrameBlit* b = blits; b != blitsEnd; ++b) {
        CheckBlit(*b, width, height);
        fuzz::Require(std::any_of(monitors.begin(), monitors.end(),
                                  [&](const Area& m) { return CentredOn(m, *b); }),
                      "each copy is centred on a monitor");
    }
    if (monitors.size() > MaxMonitors) return;
    for (const Area& m : monitors) {
        if (m.width <= 0 || m.height <= 0 || m.x < 0 || m.y < 0 || m.x + m.width > width ||
            m.y + m.height > height)
            continue;
        fuzz::Require(
            std::any_of(blits, blitsEnd,
                        [&](const FrameBlit& b) {
                            const std::int64_t side = std::int64_t{FrameSize} * b.zoom;
                            return CentredOn(m, b) && b.width == std::min(m.width, side) &&
                                   b.height == std::min(m.height, side);
                        }),
            "a monitor in the window shows as much of the frame as it holds");
    }
}

void CheckWindow(Values& values, bool narrowed, std::int32_t zoom) {
    const std::int32_t width = values.Size(narrowed), height = values.Size(narrowed);
    const FramePlacement p = PlaceInWindow(width, height, zoom);
    const std::int32_t readoutZoom = p.layout.blitCount == 1 ? p.layout.blits[0].zoom : 1;
    fuzz::Require(p.readoutZoom == (p.shrunk ? 1 : readoutZoom) &&
                      p.layout.readoutX == ReadoutInset * p.readoutZoom &&
                      p.layout.readoutY == ReadoutInset * p.readoutZoom,
                  "the readout 10 times its zoom from the corner, at the frame's zoom");
    if (width < 1 || height < 1) {
        fuzz::Require(!p.shrunk && p.layout.blitCount == 0,
                      "a window without pixels shows nothing");
        return;
    }
    fuzz::Require(p.shrunk == (width < FrameSize || height < FrameSize),
                  "shrunk in a window smaller than the frame either way");
    if (p.shrunk) {
        fuzz::Require(p.side == std::min(height, FrameSize),
                      "shrunk to the window's height, or to the frame's size");
        fuzz::Require(Centred(p.x, p.side, width) && Centred(p.y, p.side, height),
                      "the shrunk square centred on the window");
        return;
    }
    const FrameBlit& b = p.layout.blits[0];
    fuzz::Require(p.layout.blitCount == 1 && b.width == FrameSize * b.zoom &&
                      b.height == FrameSize * b.zoom,
                  "a window the frame's size or more shows all of it");
    CheckCopies(p.layout, width, height, {{0, 0, width, height, zoom}});
}

// With `zoomed`, each monitor wants a zoom of its own, 1 to MaxZoom.
void CheckRoot(Values& values, bool narrowed, bool zoomed) {
    const std::int32_t width = values.Size(narrowed), height = values.Size(narrowed);
    std::vector<RootMonitor> monitors(values.Byte() % (MaxMonitors + 5));
    for (RootMonitor& m : monitors) {
        m.primary = values.Byte() & 1;
        m.x = values.Position(narrowed);
        m.y = values.Position(narrowed);
        m.width = values.Size(narrowed);
        m.height = values.Size(narrowed);
        if (zoomed) m.zoom = 1 + values.Byte() % MaxZoom;
    }
    const FramePlacement p =
        PlaceOnRoot(width, height, monitors.data(), static_cast<int>(monitors.size()));
    fuzz::Require(!p.shrunk, "never shrunk on the root");

    // Where every monitor's far edges are within 32 bits, as X's always are, each copy is checked
    // against the monitors as listed (the root counting as one when none is); a monitor reaching
    // further is cut at the end of 32 bits, and its copy is only checked to lie where it may.
    std::vector<Area> areas;
    for (const RootMonitor& m : monitors) areas.push_back({m.x, m.y, m.width, m.height, m.zoom});
    if (monitors.empty()) areas.push_back({0, 0, width, height});
    ZoomsOfFirstListings(areas);
    const bool within32Bits = std::all_of(areas.begin(), areas.end(), [](const Area& m) {
        return m.x + m.width <= INT32_MAX && m.y + m.height <= INT32_MAX;
    });
    if (within32Bits) {
        CheckCopies(p.layout, width, height, areas);
    } else {
        for (int k = 0; k < p.layout.blitCount; ++k) CheckBlit(p.layout.blits[k], width, height);
    }

    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const RootMonitor& m) { return m.primary; });
    const Area& readoutOn =
        primary != monitors.end() ? areas[primary - monitors.begin()] : areas[0];
    // The readout at the zoom of the frame on that monitor, or at 1 where none is listed.
    const std::int32_t readoutZoom =
        monitors.empty() ? 1 : FittingZoom(readoutOn.width, readoutOn.height, readoutOn.wanted);
    const std::int64_t inset = std::int64_t{ReadoutInset} * readoutZoom;
    fuzz::Require(p.readoutZoom == readoutZoom, "the readout at the zoom of its monitor");
    if (readoutOn.x + inset <= INT32_MAX && readoutOn.y + inset <= INT32_MAX)
        fuzz::Require(p.layout.readoutX == readoutOn.x + inset &&
                          p.layout.readoutY == readoutOn.y + inset,
                      "the readout at 10 times its zoom from the corner of the primary monitor, "
                      "or of the first");
}

// With `zoomed`, each monitor wants a zoom of its own, 1 to MaxZoom.
void CheckDesk(Values& values, bool narrowed, bool zoomed) {
    const std::int32_t left = values.Position(narrowed), top = values.Position(narrowed);
    const ScreenRect window = {left, top, values.Position(narrowed), values.Position(narrowed)};
    std::vector<ScreenRect> monitors(values.Byte() % (MaxMonitors + 5));
    std::vector<std::int32_t> zooms(std::max<std::size_t>(monitors.size(), 1), 1);
    for (std::size_t k = 0; k < monitors.size(); ++k) {
        ScreenRect& m = monitors[k];
        m = {values.Position(narrowed), values.Position(narrowed), values.Position(narrowed),
             values.Position(narrowed)};
        if (zoomed) zooms[k] = 1 + values.Byte() % MaxZoom;
    }
    if (zoomed && monitors.empty()) zooms[0] = 1 + values.Byte() % MaxZoom;
    const ScreenLayout layout =
        LayOutScreens(window, monitors.data(), static_cast<int>(monitors.size()), zooms.data());
    // In window coordinates, and as far as they reach in 32 bits.
    std::vector<Area> areas;
    for (std::size_t k = 0; k < monitors.size(); ++k) {
        const ScreenRect& m = monitors[k];
        areas.push_back({std::int64_t{m.left} - left, std::int64_t{m.top} - top,
                         std::int64_t{m.right} - m.left, std::int64_t{m.bottom} - m.top, zooms[k]});
    }
    if (monitors.empty()) {
        areas.push_back({0, 0, std::int64_t{window.right} - left,
                         std::int64_t{window.bottom} - top, zooms[0]});
    }
    ZoomsOfFirstListings(areas);
    const std::int64_t width = std::min<std::int64_t>(std::int64_t{window.right} - left, INT32_MAX);
    const std::int64_t height =
        std::min<std::int64_t>(std::int64_t{window.bottom} - top, INT32_MAX);
    CheckCopies(layout, width, height, areas);
    const std::int64_t readoutX = ReadoutInset - std::int64_t{left};
    const std::int64_t readoutY = ReadoutInset - std::int64_t{top};
    if (readoutX <= INT32_MAX && readoutY <= INT32_MAX)
        fuzz::Require(layout.readoutX == readoutX && layout.readoutY == readoutY,
                      "the readout at (10, 10) of the primary monitor");
}

// Where no current mode is told or no fraction of it is searched for, nothing to compare; else
// the buffer must be every k-th pixel of the mode for the least k that fits, found here one k
// after another where that is short.
void CheckFraction(const OutputPicture& p, std::int64_t modeWidth, std::int64_t modeHeight) {
    if (p.viewWidth == 0 || modeWidth <= 0 || modeHeight <= 0) return;
    for (std::int64_t k = 1; k <= 4096; ++k) {
        const std::int64_t w = (modeWidth + k - 1) / k, h = (modeHeight + k - 1) / k;
        if (w * h <= MaxOutputBufferBytes / 4) {
            fuzz::Require(p.width == w && p.height == h,
                          "the mode's every k-th pixel, for the least k that fits");
            return;
        }
    }
}

// `zoom` is the one wanted, 0 for AutoZoom.
void CheckOutput(Values& values, bool narrowed, bool viewporter, bool reachPastEdge,
                 std::int32_t zoom) {
    const std::int32_t modeWidth = values.Size(narrowed), modeHeight = values.Size(narrowed);
    const std::int32_t scale = narrowed ? values.Byte() % 8 : values.Any();
    const std::int32_t logicalWidth = values.Size(narrowed);
    const std::int32_t logicalHeight = values.Size(narrowed);
    const OutputPicture p = PlaceOnOutput(modeWidth, modeHeight, scale, logicalWidth, logicalHeight,
                                          viewporter, reachPastEdge, zoom);
    const std::int32_t most = zoom == 0 ? MaxZoom : zoom;
    fuzz::Require(p.blit.zoom >= 1 && p.blit.zoom <= most, "the zoom wanted at the most");
    fuzz::Require(p.readoutX == ReadoutInset * p.blit.zoom &&
                      p.readoutY == ReadoutInset * p.blit.zoom,
                  "the readout 10 times the zoom from the corner");
    fuzz::Require(p.width >= 0 && p.height >= 0 && (p.width == 0) == (p.height == 0),
                  "a buffer of both sides or none");
    if (p.width == 0) return;
    fuzz::Require(std::int64_t{p.width} * p.height <= MaxOutputBufferBytes / 4,
                  "the buffer within MaxOutputBufferBytes");
    fuzz::Require(p.scale >= 1 && p.width % p.scale == 0 && p.height % p.scale == 0,
                  "sides the buffer scale divides");
    fuzz::Require((p.viewWidth == 0) == (p.viewHeight == 0), "a viewport of both sides or none");
    if (p.viewWidth != 0) {
        fuzz::Require(viewporter && p.scale == 1 && p.viewWidth > 0 && p.viewHeight > 0,
                      "a viewport only where offered, over some of the surface, at scale 1");
    }
    CheckBlit(p.blit, p.width, p.height);
    CheckFraction(p, modeWidth, modeHeight);
}

}  // namespace

// The first byte picks the function (its low two bits), whether the values are narrowed to
// what X hands over (the next bit), whether a viewporter is offered (the one after) and whether
// the surface may reach past the output's edge (the next); its top three bits are the zoom wanted
// in a window or on an output, less 1 (all three set: AutoZoom on an output), and, not 0, give
// each monitor of a root window or a desk a zoom of its own from a byte after its corners.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Values values(data, size);
    const std::uint8_t choice = values.Byte();
    const bool narrowed = (choice & 4) != 0, viewporter = (choice & 8) != 0;
    const bool reachPastEdge = (choice & 16) != 0;
    const std::int32_t zoom = 1 + (choice >> 5);
    switch (choice & 3) {
        case 0:
            CheckWindow(values, narrowed, zoom);
            break;
        case 1:
            CheckRoot(values, narrowed, zoom > 1);
            break;
        case 2:
            CheckOutput(values, narrowed, viewporter, reachPastEdge, zoom == MaxZoom ? 0 : zoom);
            break;
        case 3:
            CheckDesk(values, narrowed, zoom > 1);
            break;
    }
    return 0;
}
