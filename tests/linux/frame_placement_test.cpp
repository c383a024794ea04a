// Where the frame goes in windows of many sizes and on desks of XRandR monitors, and its shrink
// for small windows, at zoom 1 and enlarged, worked out by hand.
#include "linux/frame_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "linux/saver_options.h"
#include "render/scene.h"
#include "tests/common/expect_blits.h"

namespace {

// A window size and the one blit expected in it. A blit reads as its corner in the window, its
// width and height, the first frame column and row shown, and in later tables its zoom.
struct UnscaledCase {
    std::int32_t width, height;
    FrameBlit blit;
};

// The corner is half of what the window has beyond 480 on each side: 1024 x 768 gives (1024 - 480)
// / 2 = 272 and (768 - 480) / 2 = 144. An odd rest rounds down, so 65535 gives 65055 / 2 = 32527.
const UnscaledCase unscaledCases[] = {
    {480, 480, {0, 0, 480, 480, 0, 0}},
    {1024, 768, {272, 144, 480, 480, 0, 0}},
    {481, 483, {0, 1, 480, 480, 0, 0}},  // half the overhang, rounded down
    {1920, 1080, {720, 300, 480, 480, 0, 0}},
    // Overhangs past 16 bits, up to the largest window X makes.
    {33248, 600, {16384, 60, 480, 480, 0, 0}},
    {480, 33248, {0, 16384, 480, 480, 0, 0}},
    {40000, 40000, {19760, 19760, 480, 480, 0, 0}},
    {65535, 65535, {32527, 32527, 480, 480, 0, 0}},
};

// No zoom is passed, so this also pins the default: the frame at its own size and the readout 10
// pixels in from the window's top left corner, however large the window.
TEST(PlaceInWindow, CentresTheFrameUnscaledInAWindowAtLeastItsSize) {
    for (const UnscaledCase& c : unscaledCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const FramePlacement p = PlaceInWindow(c.width, c.height);
        EXPECT_FALSE(p.shrunk);
        ExpectBlits(p.layout, {c.blit});
        EXPECT_EQ(p.layout.readoutX, 10);
        EXPECT_EQ(p.layout.readoutY, 10);
    }
}

// The square the whole frame is shrunk to and its corner in the window. The corner may be
// negative, where the square is wider than the window and is cut on both sides.
struct ShrunkCase {
    const char* name;
    std::int32_t width, height;
    std::int32_t side, x, y;
};

// The side is the window's height, at most 480, and the width plays no part in it. The corner is
// half the difference, rounded down also below zero: a width of 479 with side 480 gives -1 / 2,
// which must come to -1, where plain C++ division would give 0. At 300 x 600 the side is 480, x is
// (300 - 480) / 2 = -90 and y is (600 - 480) / 2 = 60.
const ShrunkCase shrunkCases[] = {
    {"a preview wider than tall", 320, 200, 200, 60, 0},
    {"one pixel short in height", 600, 479, 479, 60, 0},
    {"one pixel short in width: the overhang of 1 halved, rounded down", 479, 480, 480, -1, 0},
    {"taller than wide: the square overhangs both sides", 200, 300, 300, -50, 0},
    {"narrow and taller than the frame: the frame's own size, centred", 300, 600, 480, -90, 60},
    {"a single pixel", 1, 1, 1, 0, 0},
};

// The zoom here is the one asked for; the blit and readoutZoom hold the one taken, which may be
// smaller.
struct ZoomedCase {
    const char* name;
    std::int32_t width, height, zoom;
    FrameBlit blit;
    std::int32_t readout, readoutZoom;  // the readout's inset each way, and its zoom
};

// The zoom taken is the largest whole one, up to the one wanted, whose frame fits both sides. At
// 3840 x 2160, wanting 8, 2160 / 480 allows 4: the frame is 1920 a side, at ((3840 - 1920) / 2,
// (2160 - 1920) / 2) = (960, 120). At 1024 x 768 zoom 2 would need 960 rows, so 1 is left.
const ZoomedCase zoomedCases[] = {
    {"1920 x 1080 at zoom 2", 1920, 1080, 2, {480, 60, 960, 960, 0, 0, 2}, 20, 2},
    {"1920 x 1080 wanting 3: 2 fits", 1920, 1080, 3, {480, 60, 960, 960, 0, 0, 2}, 20, 2},
    {"3840 x 2160 at zoom 3", 3840, 2160, 3, {1200, 360, 1440, 1440, 0, 0, 3}, 30, 3},
    {"3840 x 2160 wanting 8: 4 fits", 3840, 2160, 8, {960, 120, 1920, 1920, 0, 0, 4}, 40, 4},
    {"exactly the enlarged frame", 1440, 1440, 3, {0, 0, 1440, 1440, 0, 0, 3}, 30, 3},
    {"1024 x 768 wanting 2: only zoom 1 fits", 1024, 768, 2, {272, 144, 480, 480, 0, 0, 1}, 10, 1},
    {"zoom 1 as without one", 1920, 1080, 1, {720, 300, 480, 480, 0, 0, 1}, 10, 1},
};

// The readout follows the zoom the frame got, not the one asked for: its inset is 10 times that,
// so 1920 x 1080 wanting 3 has it at 20.
TEST(PlaceInWindow, EnlargesTheFrameAndTheReadoutAsMuchAsTheWindowHolds) {
    for (const ZoomedCase& c : zoomedCases) {
        SCOPED_TRACE(c.name);
        const FramePlacement p = PlaceInWindow(c.width, c.height, c.zoom);
        EXPECT_FALSE(p.shrunk);
        ExpectBlits(p.layout, {c.blit});
        EXPECT_EQ(p.layout.readoutX, c.readout);
        EXPECT_EQ(p.layout.readoutY, c.readout);
        EXPECT_EQ(p.readoutZoom, c.readoutZoom);
    }
    // A preview smaller than the frame shrinks it whatever the zoom, the readout at zoom 1.
    const FramePlacement small = PlaceInWindow(320, 200, 3);
    EXPECT_TRUE(small.shrunk);
    EXPECT_EQ(small.side, 200);
    EXPECT_EQ(small.layout.readoutX, 10);
    EXPECT_EQ(small.readoutZoom, 1);
}

// One side without pixels is enough, zero or negative. Such a window must not count as a small one
// to shrink into, which would mean a square with no side, so shrunk is false and there is no blit.
TEST(PlaceInWindow, ShowsNothingInAWindowWithoutPixels) {
    for (const auto& size : {std::pair{0, 0}, std::pair{0, 600}, std::pair{600, -1}}) {
        const FramePlacement p = PlaceInWindow(size.first, size.second);
        EXPECT_FALSE(p.shrunk) << size.first << " x " << size.second;
        EXPECT_EQ(p.layout.blitCount, 0) << size.first << " x " << size.second;
    }
}

// The readout is not shrunk with the frame: its inset stays at 10 even in a window of a single
// pixel.
TEST(PlaceInWindow, ShrinksTheFrameToTheHeightOfASmallerWindow) {
    for (const ShrunkCase& c : shrunkCases) {
        SCOPED_TRACE(c.name);
        const FramePlacement p = PlaceInWindow(c.width, c.height);
        EXPECT_TRUE(p.shrunk);
        EXPECT_EQ(p.side, c.side);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.layout.readoutX, 10);
        EXPECT_EQ(p.layout.readoutY, 10);
    }
}

// The inputs of DesktopZoom and the zoom expected. A null xftDpi stands for a desktop without the
// resource; sizes of 0 mm for a monitor that does not tell them.
struct DesktopZoomCase {
    const char* name;
    const char* xftDpi;
    std::int32_t width, height, widthMm, heightMm;
    std::int32_t zoom;
};

const DesktopZoomCase desktopZoomCases[] = {
    {"Xft.dpi 192: twice", "192", 1920, 1080, 509, 286, 2},
    {"Xft.dpi 144: one and a half, rounded down", "144", 3840, 2160, 344, 194, 1},
    {"Xft.dpi with a fraction and blanks", " 287.99\t", 1920, 1080, 0, 0, 2},
    {"Xft.dpi 288.0", "288.0", 1920, 1080, 0, 0, 3},
    {"Xft.dpi below 96: at least 1", "72", 3840, 2160, 344, 194, 1},
    {"Xft.dpi past the largest zoom", "99999999999999999999", 1920, 1080, 0, 0, 8},
    // No Xft.dpi, or one that names no positive number: the monitor's density.
    {"a 15.6-inch 4K panel, 283 dots an inch", nullptr, 3840, 2160, 344, 194, 2},
    {"a 27-inch 4K monitor, 163 dots an inch", nullptr, 3840, 2160, 597, 336, 1},
    {"a 27-inch 5K monitor, 218 dots an inch", "", 5120, 2880, 597, 336, 2},
    {"192 dots an inch exactly: 1920 pixels in 254 mm", "0", 1920, 1920, 254, 254, 2},
    {"a pixel short of it", "abc", 1919, 1920, 254, 254, 1},
    {"the lesser of the two sides", "1e3", 3840, 2160, 344, 400, 1},
    {"a size in millimetres not told", nullptr, 3840, 2160, 0, 0, 1},
    {"a density past the largest zoom", nullptr, 7680, 4320, 10, 10, 8},
};

TEST(DesktopZoom, XftDpiOverNinetySixElseTheMonitorsDensity) {
    for (const DesktopZoomCase& c : desktopZoomCases) {
        EXPECT_EQ(DesktopZoom(c.xftDpi, c.width, c.height, c.widthMm, c.heightMm), c.zoom)
            << c.name;
    }
}

// A root window's size, its monitors, and the readout and blits expected. A monitor reads as its
// corner on the root, its size, whether it is primary, and its zoom; cases that leave the zoom out
// expect 1.
struct RootCase {
    const char* name;
    std::int32_t width, height;
    std::vector<RootMonitor> monitors;
    std::int32_t readoutX, readoutY;
    std::vector<FrameBlit> blits;
    std::int32_t readoutZoom = 1;
};

// The blits come in the order the monitors are listed, wherever the primary stands; the readout
// sits at the primary's corner plus 10 times its zoom. A monitor smaller than the frame shows the
// frame's middle: 320 x 200 starts at column (480 - 320) / 2 = 80 and row (480 - 200) / 2 = 140.
// Two listings of the same rectangle give one blit. In the last case 1440 rows hold zoom 3 of the
// 4 wanted, and the frame starts at 320 + (2560 - 1440) / 2 = 880.
const RootCase rootCases[] = {
    {"no monitors told: the root counts as one",
     1024,
     768,
     {},
     10,
     10,
     {{272, 144, 480, 480, 0, 0}}},
    {"an 800 x 600 monitor left of a 1024 x 768 primary, as the end-to-end desk",
     1824,
     768,
     {{800, 0, 1024, 768, true}, {0, 0, 800, 600, false}},
     810,
     10,
     {{800 + 272, 144, 480, 480, 0, 0}, {160, 60, 480, 480, 0, 0}}},
    {"the primary listed second",
     1824,
     768,
     {{0, 0, 800, 600, false}, {800, 0, 1024, 768, true}},
     810,
     10,
     {{160, 60, 480, 480, 0, 0}, {800 + 272, 144, 480, 480, 0, 0}}},
    {"none primary: the first listed takes its place",
     2304,
     1024,
     {{1280, 0, 1024, 768, false}, {0, 0, 1280, 1024, false}},
     1290,
     10,
     {{1280 + 272, 144, 480, 480, 0, 0}, {400, 272, 480, 480, 0, 0}}},
    {"the primary below another",
     1024,
     1536,
     {{0, 0, 1024, 768, false}, {0, 768, 1024, 768, true}},
     10,
     778,
     {{272, 144, 480, 480, 0, 0}, {272, 768 + 144, 480, 480, 0, 0}}},
    {"a monitor smaller than the frame, beside the primary: its middle, on it alone",
     1344,
     768,
     {{0, 0, 1024, 768, true}, {1024, 0, 320, 200, false}},
     10,
     10,
     {{272, 144, 480, 480, 0, 0}, {1024, 0, 320, 200, 80, 140}}},
    // (33248 - 480) / 2 = 16384, past what 16 bits hold.
    {"a monitor 33248 wide beside the primary",
     1024 + 33248,
     768,
     {{0, 0, 1024, 768, true}, {1024, 0, 33248, 600, false}},
     10,
     10,
     {{272, 144, 480, 480, 0, 0}, {1024 + 16384, 60, 480, 480, 0, 0}}},
    {"one monitor as large as an X screen, 65535 x 65535",
     65535,
     65535,
     {{0, 0, 65535, 65535, true}},
     10,
     10,
     {{32527, 32527, 480, 480, 0, 0}}},
    // The wide one spans x = -10000 to 30000: its middle is at 10000, the frame's corner at 9760.
    {"a monitor 40000 wide from a negative x, left of the primary",
     30000 + 1920,
     1080,
     {{30000, 0, 1920, 1080, true}, {-10000, 0, 40000, 1080, false}},
     30010,
     10,
     {{30000 + 720, 300, 480, 480, 0, 0}, {9760, 300, 480, 480, 0, 0}}},
    // Centred on the 480 x 480 monitor at (-240, -100), the frame starts there too; the root
    // holds its columns from 240 and rows from 100.
    {"a monitor reaching past the root's top left corner: the part on the root",
     1024,
     768,
     {{0, 0, 1024, 768, true}, {-240, -100, 480, 480, false}},
     10,
     10,
     {{272, 144, 480, 480, 0, 0}, {0, 0, 240, 380, 240, 100}}},
    {"a 3840 x 2160 primary at zoom 2 beside a 1920 x 1080 at zoom 1",
     5760,
     2160,
     {{0, 0, 3840, 2160, true, 2}, {3840, 0, 1920, 1080, false, 1}},
     20,
     20,
     {{1440, 600, 960, 960, 0, 0, 2}, {3840 + 720, 300, 480, 480, 0, 0, 1}},
     2},
    {"the same with the smaller primary: the readout at its zoom",
     5760,
     2160,
     {{0, 0, 3840, 2160, false, 2}, {3840, 0, 1920, 1080, true, 1}},
     3850,
     10,
     {{1440, 600, 960, 960, 0, 0, 2}, {3840 + 720, 300, 480, 480, 0, 0, 1}},
     1},
    {"a mirrored primary: the frame and the readout at the zoom of its first listing",
     3840,
     2160,
     {{0, 0, 3840, 2160, false, 3}, {0, 0, 3840, 2160, true, 1}},
     30,
     30,
     {{1200, 360, 1440, 1440, 0, 0, 3}},
     3},
    {"a primary wanting more than it holds, and one too small for any zoom",
     2560 + 320,
     1440,
     {{320, 0, 2560, 1440, true, 4}, {0, 0, 320, 200, false, 3}},
     320 + 30,
     30,
     {{320 + 560, 0, 1440, 1440, 0, 0, 3}, {0, 0, 320, 200, 80, 140, 1}},
     3},
};

TEST(PlaceOnRoot, CentresTheFrameOnEveryMonitorAndTheReadoutOnThePrimary) {
    for (const RootCase& c : rootCases) {
        SCOPED_TRACE(c.name);
        // In the case without monitors the count is 0 and data() may be null, so the count has to
        // be what decides.
        const FramePlacement p =
            PlaceOnRoot(c.width, c.height, c.monitors.data(), static_cast<int>(c.monitors.size()));
        // Small monitors cut the frame rather than shrink it, unlike small windows in
        // PlaceInWindow.
        EXPECT_FALSE(p.shrunk);
        EXPECT_EQ(p.layout.readoutX, c.readoutX);
        EXPECT_EQ(p.layout.readoutY, c.readoutY);
        EXPECT_EQ(p.readoutZoom, c.readoutZoom);
        ExpectBlits(p.layout, c.blits);
    }
}

// A frame with the given pixels lit, each at (column, row) of the picture counted from its top
// left, in the buffer's bottom-up rows.
struct Lit {
    int col, row;
    std::uint32_t value;
};

// All other pixels are 0, so a test can tell where a lit one went.
std::vector<std::uint32_t> FrameWith(const std::vector<Lit>& lit) {
    std::vector<std::uint32_t> frame(FramePixels, 0);
    // Picture row 0 is the buffer's last row, 479, and row 479 its first. Column 123 of row 45 is
    // at (479 - 45) * 480 + 123 = 208443.
    for (const Lit& p : lit) frame[(FrameSize - 1 - p.row) * FrameSize + p.col] = p.value;
    return frame;
}

// The output starts with a value none of the frames here contain, so a pixel ShrinkFrame fails to
// write shows up in the comparisons. The result is read top row first, though the frame goes in
// bottom row first.
std::vector<std::uint32_t> Shrink(const std::vector<std::uint32_t>& frame, int side) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(side * side), 0xDEADBEEFu);
    ShrinkFrame(frame.data(), side, out.data());
    return out;
}

// One lit pixel of the frame, and the column and row of the shrunk picture that must hold it.
struct ShrinkCase {
    const char* name;
    int side;
    Lit source;
    int col, row;  // where it must land
};

// A pixel's centre is at col + 1/2, so it lands on (2 * col + 1) * side / 960, rounded down, and
// rows likewise. At side 200 column 479 gives 959 * 200 / 960 = 199, the last one; at side 320
// column 1 gives 3 * 320 / 960 = 1 exactly, hence the pixel after the border.
const ShrinkCase shrinkCases[] = {
    {"full size keeps every pixel where it is", 480, {123, 45, 0x808080}, 123, 45},
    {"the picture's top left stays at the top left", 200, {0, 0, 0xFFFFFF}, 0, 0},
    {"its bottom right stays at the bottom right", 200, {479, 479, 0xFFFFFF}, 199, 199},
    {"half size: column 3 lands on 1, row 2 on 1", 240, {3, 2, 0xFFFFFF}, 1, 1},
    // (2 * 4 + 1) * 100 / 960 = 0, (2 * 5 + 1) * 100 / 960 = 1, (2 * 9 + 1) * 100 / 960 = 1.
    {"side 100: column 4 still lands on 0, row 9 on 1", 100, {4, 9, 0xFFFFFF}, 0, 1},
    {"side 100: column 5 lands on 1", 100, {5, 10, 0xFFFFFF}, 1, 2},
    // Column 1's centre lies exactly on the border of destination columns 0 and 1 at side 320.
    {"a centre on a border lands on the pixel after it", 320, {1, 1, 0xFFFFFF}, 1, 1},
    {"side 1 takes everything", 1, {300, 17, 0x404040}, 0, 0},
};

// Checking the whole picture, not just the target, also proves that the lit pixel is not spread
// over its neighbours and that the rest is written as 0.
TEST(ShrinkFrame, EachPixelLandsUnderItsCentre) {
    for (const ShrinkCase& c : shrinkCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> out = Shrink(FrameWith({c.source}), c.side);
        for (int row = 0; row < c.side; ++row) {
            for (int col = 0; col < c.side; ++col) {
                const std::uint32_t want = col == c.col && row == c.row ? c.source.value : 0;
                ASSERT_EQ(out[static_cast<std::size_t>(row * c.side + col)], want)
                    << "at (" << col << ", " << row << ")";
            }
        }
    }
}

// Neither the mean nor the last one written will do: a thin bright line would fade or vanish next
// to dark pixels. The bright pixel is put first in one case and last in another to tell these
// apart.
TEST(ShrinkFrame, KeepsTheBrightestOfThePixelsThatMeet) {
    // Columns 0 and 1, rows 0 and 1 all land on (0, 0) at half size, whatever order they come in.
    for (const std::vector<Lit>& lit :
         {std::vector<Lit>{{0, 0, 0x404040}, {1, 1, 0xC0C0C0}},
          std::vector<Lit>{{0, 0, 0xC0C0C0}, {1, 1, 0x404040}},
          std::vector<Lit>{{1, 0, 0x101010}, {0, 1, 0xC0C0C0}, {1, 1, 0x404040}}}) {
        // Index 0 is the picture's top left pixel. At side 240, columns 0 and 1 give 240 / 960 and
        // 720 / 960, both 0.
        EXPECT_EQ(Shrink(FrameWith(lit), 240)[0], 0xC0C0C0u);
    }
}

// The frame is lit evenly but not with 0, so a destination pixel that was skipped or merely
// cleared differs from the rest. Each side from 1 to the full frame is tried, as rounding could
// leave a gap at just one of them.
TEST(ShrinkFrame, LeavesNoDestinationPixelUnfilledAtAnySide) {
    const std::vector<std::uint32_t> lit(FramePixels, 0x010101);
    for (int side = 1; side <= FrameSize; ++side) {
        const std::vector<std::uint32_t> out = Shrink(lit, side);
        ASSERT_TRUE(
            std::all_of(out.begin(), out.end(), [](std::uint32_t p) { return p == 0x010101; }))
            << "side " << side;
    }
}

}  // namespace

// The output's mode in pixels, the whole scale it tells, and the surface's size in logical units.
// A mode of 0 x 0 means none told; a logical size of 0 x 0 means the compositor has not given one.
// The expected picture reads as the buffer's size and scale, the viewport's size (0 x 0 for none),
// the blit and the readout's corner.
struct OutputCase {
    const char* name;
    std::int32_t modeWidth, modeHeight, scale, logicalWidth, logicalHeight;
    bool viewporter;
    OutputPicture want;
};

// Without a viewport in use, the buffer is the logical size times the scale: 341 units at scale 3
// make 1023 columns. The frame is still centred on the mode, so it starts at (1024 - 480) / 2 =
// 272, not at 271. An output over the buffer limit gets a whole fraction, rounded up: half of
// 16384 x 16384 is still 8192 x 8192, over 2^25 pixels, while a third, 5462 x 5462, fits. Scaling
// that up takes a viewport, so without one there is no buffer at all.
const OutputCase outputCases[] = {
    {"1024 x 768 at scale 1",
     1024,
     768,
     1,
     1024,
     768,
     true,
     {1024, 768, 1, 0, 0, {272, 144, 480, 480, 0, 0}, 10, 10}},
    {"scaled 2x: the buffers in the output's pixels",
     1024,
     768,
     2,
     512,
     384,
     true,
     {1024, 768, 2, 0, 0, {272, 144, 480, 480, 0, 0}, 10, 10}},
    {"the compositor leaves the size to the client: the mode's over the scale",
     1024,
     768,
     2,
     0,
     0,
     true,
     {1024, 768, 2, 0, 0, {272, 144, 480, 480, 0, 0}, 10, 10}},
    {"scale 3, 1024 x 768: a multiple of 3 wide, the frame centred on the whole mode",
     1024,
     768,
     3,
     341,
     256,
     true,
     {1023, 768, 3, 0, 0, {272, 144, 480, 480, 0, 0}, 10, 10}},
    {"scale 3, 1366 x 768, before the first size",
     1366,
     768,
     3,
     0,
     0,
     false,
     {1365, 768, 3, 0, 0, {443, 144, 480, 480, 0, 0}, 10, 10}},
    {"33248 wide: an origin past 16 bits",
     33248,
     600,
     1,
     33248,
     600,
     true,
     {33248, 600, 1, 0, 0, {16384, 60, 480, 480, 0, 0}, 10, 10}},
    {"scale 1.5, told as 2: the mode's pixels through a viewport",
     1024,
     768,
     2,
     682,
     512,
     true,
     {1024, 768, 1, 682, 512, {272, 144, 480, 480, 0, 0}, 10, 10}},
    {"scale 1.5 and no viewport: the surface's size at scale 1",
     1024,
     768,
     2,
     682,
     512,
     false,
     {682, 512, 1, 0, 0, {101, 16, 480, 480, 0, 0}, 10, 10}},
    {"1920 x 1080 at scale 0.05: a surface 38400 wide, the buffers the mode's",
     1920,
     1080,
     1,
     38400,
     21600,
     true,
     {1920, 1080, 1, 38400, 21600, {720, 300, 480, 480, 0, 0}, 10, 10}},
    {"7680 x 4320 (8K) at scale 0.2",
     7680,
     4320,
     1,
     38400,
     21600,
     true,
     {7680, 4320, 1, 38400, 21600, {3600, 1920, 480, 480, 0, 0}, 10, 10}},
    {"16384 x 16384: a third of it each way, scaled up",
     16384,
     16384,
     1,
     16384,
     16384,
     true,
     {5462, 5462, 1, 16384, 16384, {2491, 2491, 480, 480, 0, 0}, 10, 10}},
    {"16384 x 16384 at scale 2 and no viewport: none",
     16384,
     16384,
     2,
     8192,
     8192,
     false,
     {0, 0, 1, 0, 0, {0, 0, 0, 0, 0, 0}, 10, 10}},
    {"a surface smaller than the output: its size, the frame centred on it",
     1024,
     768,
     1,
     800,
     600,
     true,
     {800, 600, 1, 0, 0, {160, 60, 480, 480, 0, 0}, 10, 10}},
    {"an output smaller than the frame: its middle",
     320,
     200,
     1,
     320,
     200,
     true,
     {320, 200, 1, 0, 0, {0, 0, 320, 200, 80, 140}, 10, 10}},
    // No mode told: the buffers would be the logical size times the scale, 2^40 pixels a side at
    // 2^20. 5792 x 5792 is the most a square buffer holds (5792^2 <= 2^25 < 5793^2), and a whole
    // fraction of so large a side comes to exactly 5792.
    {"no mode, 2^20 x 2^20 units at scale 2^20: 5792 x 5792, scaled up",
     0,
     0,
     1 << 20,
     1 << 20,
     1 << 20,
     true,
     {5792, 5792, 1, 1 << 20, 1 << 20, {2656, 2656, 480, 480, 0, 0}, 10, 10}},
    {"no mode, 2^22 x 2^22 units at scale 2^22",
     0,
     0,
     1 << 22,
     1 << 22,
     1 << 22,
     true,
     {5792, 5792, 1, 1 << 22, 1 << 22, {2656, 2656, 480, 480, 0, 0}, 10, 10}},
    {"no mode, 2^31 - 1 units square at scale 2^31 - 1",
     0,
     0,
     2147483647,
     2147483647,
     2147483647,
     true,
     {5792, 5792, 1, 2147483647, 2147483647, {2656, 2656, 480, 480, 0, 0}, 10, 10}},
    // (2^31 - 1)^2 x (2^31 - 1) pixels: while a fraction keeps two rows or more it keeps over
    // 2^31 columns, so the buffer is one row of 2^25 pixels, the most a row holds; the frame's
    // middle row (240) is the one shown.
    {"no mode, 2^31 - 1 x 1 unit at scale 2^31 - 1: one row",
     0,
     0,
     2147483647,
     2147483647,
     1,
     true,
     {1 << 25, 1, 1, 2147483647, 1, {16776976, 0, 480, 1, 0, 240}, 10, 10}},
};

TEST(PlaceOnOutput, MakesBuffersTheCompositorShowsInTheOutputsPixelsWherePossible) {
    for (const OutputCase& c : outputCases) {
        SCOPED_TRACE(c.name);
        // The false keeps the surface within the output's edges; the zoom is left at its default.
        const OutputPicture p = PlaceOnOutput(c.modeWidth, c.modeHeight, c.scale, c.logicalWidth,
                                              c.logicalHeight, c.viewporter, false);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
        // A width of 0 means no buffer can be made, and the other fields are then not compared.
        if (p.width == 0) continue;
        EXPECT_EQ(p.scale, c.want.scale);
        // Wayland requires a buffer's sides to be multiples of its buffer scale; a compositor may
        // end the connection over one that is not.
        EXPECT_EQ(p.width % p.scale, 0);
        EXPECT_EQ(p.height % p.scale, 0);
        // Widened before multiplying, so that a buffer that came out too large fails here instead
        // of overflowing 32 bits.
        EXPECT_LE(std::int64_t{p.width} * p.height * 4, MaxOutputBufferBytes);
        EXPECT_EQ(p.viewWidth, c.want.viewWidth);
        EXPECT_EQ(p.viewHeight, c.want.viewHeight);
        // ExpectBlits takes a whole layout, so the one blit is put into an otherwise empty one.
        ScreenLayout layout = {};
        layout.blitCount = 1;
        layout.blits[0] = p.blit;
        ExpectBlits(layout, {c.want.blit});
        EXPECT_EQ(p.readoutX, c.want.readoutX);
        EXPECT_EQ(p.readoutY, c.want.readoutY);
    }
}

TEST(PlaceOnOutput, ReachesPastTheEdgeToCoverAModeThatIsNoMultipleOfTheScale) {
    // Surfaces that may reach past the output's edge: a unit more where the mode is no multiple
    // of the scale, the frame still centred on the whole mode; otherwise as for any surface.
    const OutputCase cases[] = {
        // 455 x 256 units at scale 3 reach 1365 x 768: the buffers 1368 x 768, the frame at
        // ((1366 - 480) / 2, (768 - 480) / 2).
        {"1366 x 768 at scale 3",
         1366,
         768,
         3,
         455,
         256,
         true,
         {1368, 768, 3, 0, 0, {443, 144, 480, 480, 0, 0}, 10, 10}},
        // Turned a quarter: 256 x 341 units reach 768 x 1023, the buffers 768 x 1026.
        {"768 x 1024 at scale 3",
         768,
         1024,
         3,
         256,
         341,
         false,
         {768, 1026, 3, 0, 0, {144, 272, 480, 480, 0, 0}, 10, 10}},
        {"1024 x 768 at scale 3, both ways",
         1024,
         768,
         3,
         341,
         256,
         true,
         {1026, 768, 3, 0, 0, {272, 144, 480, 480, 0, 0}, 10, 10}},
        {"1920 x 1080 at scale 2, a multiple",
         1920,
         1080,
         2,
         960,
         540,
         true,
         {1920, 1080, 2, 0, 0, {720, 300, 480, 480, 0, 0}, 10, 10}},
        {"a surface smaller than the output by a unit and more",
         1920,
         1080,
         2,
         900,
         500,
         true,
         {1800, 1000, 2, 0, 0, {660, 260, 480, 480, 0, 0}, 10, 10}},
    };
    // At 1024 x 768 and scale 3, 341 units leave one column uncovered, so the buffer takes 342
    // units, 1026 columns; 768 is 256 * 3 and gains nothing. The 900 x 500 surface at scale 2 is
    // 120 columns short of the mode, more than one unit, so it is not extended and the frame is
    // centred on the surface: (1800 - 480) / 2 = 660.
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The true lets the surface reach past the output's edge.
        const OutputPicture p = PlaceOnOutput(c.modeWidth, c.modeHeight, c.scale, c.logicalWidth,
                                              c.logicalHeight, c.viewporter, true);
        EXPECT_EQ(p.width, c.want.width);
        EXPECT_EQ(p.height, c.want.height);
        EXPECT_EQ(p.scale, c.want.scale);
        // The extra unit comes from a larger buffer at the whole scale, not from stretching one
        // through a viewport.
        EXPECT_EQ(p.viewWidth, 0);
        ScreenLayout layout = {};
        layout.blitCount = 1;
        layout.blits[0] = p.blit;
        ExpectBlits(layout, {c.want.blit});
    }
}

TEST(PlaceOnOutput, ScalesDownByTheSmallestWholeFractionThatFits) {
    // Against the plain search, one fraction after another, on outputs where it is short.
    const std::int64_t sides[] = {1,    480,   5792,  5793,    7680,
                                  8192, 16384, 65535, 1 << 20, 2147483647};
    // Pairing each side with each other covers square, wide and tall outputs, one row or column
    // included, on both sides of the limit.
    for (const std::int64_t w : sides) {
        for (const std::int64_t h : sides) {
            // k is the smallest divisor whose rounded-up sides fit. For 5793 x 5793, k = 1 gives
            // 33558849 pixels, over the 2^25 = 33554432 allowed, so k = 2 and the buffer is 2897 x
            // 2897. The sides are 64-bit because the largest pair multiplies to nearly 2^62.
            std::int64_t k = 1;
            while (((w + k - 1) / k) * ((h + k - 1) / k) > MaxOutputBufferBytes / 4) ++k;
            // Scale 1 and a logical size equal to the mode leave the buffer limit as the one
            // reason to scale; the viewporter has to be there for a fraction to be shown at full
            // size.
            const OutputPicture p = PlaceOnOutput(
                static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 1,
                static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), true, false);
            EXPECT_EQ(p.width, (w + k - 1) / k) << w << " x " << h;
            EXPECT_EQ(p.height, (h + k - 1) / k) << w << " x " << h;
        }
    }
}

// As OutputCase, but with a zoom wanted and without the scale and viewport of the result, which
// this table does not check.
struct ZoomedOutputCase {
    const char* name;
    std::int32_t modeWidth, modeHeight, scale, logicalWidth, logicalHeight;
    bool viewporter;
    std::int32_t zoom;  // wanted, or AutoZoom
    std::int32_t width, height;
    FrameBlit blit;  // its zoom the one taken; the readout ReadoutInset times that
};

// AutoZoom is settled first, from how many buffer pixels go to a logical unit, rounded down: 4800
// / 1920 = 2.5 gives 2. Then it is lowered to what fits, like a zoom asked for: 3 on 1080 rows
// becomes 2. The zoom does not alter the buffer's size, as the 3840 x 2160 rows at zoom 1, 2 and 3
// show. In the last case the frame's 1440 pixels start at (1442 - 1440) / 2 = 1, so a buffer of
// 1440 has room for 1439 of them.
const ZoomedOutputCase zoomedOutputCases[] = {
    // 1920 x 1080 at scale 1: the frame 960 pixels a side at zoom 2, centred as at zoom 1.
    {"1920 x 1080, zoom 2", 1920, 1080, 1, 1920, 1080, true, 2, 1920, 1080,
     {480, 60, 960, 960, 0, 0, 2}},
    {"1920 x 1080, zoom 3: 1440 rows do not fit in 1080, so 2", 1920, 1080, 1, 1920, 1080, true, 3,
     1920, 1080, {480, 60, 960, 960, 0, 0, 2}},
    {"1920 x 1080 at scale 1, auto: 1", 1920, 1080, 1, 1920, 1080, true, AutoZoom, 1920, 1080,
     {720, 300, 480, 480, 0, 0, 1}},
    // 3840 x 2160 at scale 2: the buffers the output's pixels, the zoom counted in them.
    {"3840 x 2160 at scale 2, auto: 2", 3840, 2160, 2, 1920, 1080, true, AutoZoom, 3840, 2160,
     {1440, 600, 960, 960, 0, 0, 2}},
    {"3840 x 2160 at scale 2, zoom 1", 3840, 2160, 2, 1920, 1080, true, 1, 3840, 2160,
     {1680, 840, 480, 480, 0, 0, 1}},
    {"3840 x 2160 at scale 2, zoom 3", 3840, 2160, 2, 1920, 1080, true, 3, 3840, 2160,
     {1200, 360, 1440, 1440, 0, 0, 3}},
    {"1920 x 1080 at scale 3, auto: 3 does not fit, so 2", 1920, 1080, 3, 640, 360, true, AutoZoom,
     1920, 1080, {480, 60, 960, 960, 0, 0, 2}},
    {"before the first size, scale 2, auto", 1920, 1080, 2, 0, 0, true, AutoZoom, 1920, 1080,
     {480, 60, 960, 960, 0, 0, 2}},
    // Fractional scales, told as the next whole one: the mode's pixels through a viewport, auto
    // the real scale rounded down.
    {"1920 x 1080 at scale 1.5, told as 2, auto: 1", 1920, 1080, 2, 1280, 720, true, AutoZoom,
     1920, 1080, {720, 300, 480, 480, 0, 0, 1}},
    {"1920 x 1080 at scale 1.5, zoom 2", 1920, 1080, 2, 1280, 720, true, 2, 1920, 1080,
     {480, 60, 960, 960, 0, 0, 2}},
    {"4800 x 2700 at scale 2.5, told as 3, auto: 2", 4800, 2700, 3, 1920, 1080, true, AutoZoom,
     4800, 2700, {1920, 870, 960, 960, 0, 0, 2}},
    {"1920 x 1080 at scale 1.5, no viewport: the surface's size at scale 1, auto 1", 1920, 1080, 2,
     1280, 720, false, AutoZoom, 1280, 720, {400, 120, 480, 480, 0, 0, 1}},
    {"the same at zoom 2: 720 rows hold zoom 1 only", 1920, 1080, 2, 1280, 720, false, 2, 1280, 720,
     {400, 120, 480, 480, 0, 0, 1}},
    // 15360 x 8640 at scale 2 makes buffers of every second pixel, 7680 x 4320, one of them to
    // each of the surface's units: auto 1, and zoom 2 in the buffers' pixels.
    {"15360 x 8640 at scale 2, every second pixel, auto: 1", 15360, 8640, 2, 7680, 4320, true,
     AutoZoom, 7680, 4320, {3600, 1920, 480, 480, 0, 0, 1}},
    {"15360 x 8640 at scale 2, every second pixel, zoom 2", 15360, 8640, 2, 7680, 4320, true, 2,
     7680, 4320, {3360, 1680, 960, 960, 0, 0, 2}},
    // 480 x 480 units at scale 3 on a mode of 1442: the frame at zoom 3 fills the mode but for its
    // first and last column and row, and the buffers, two short, cut its last column and row.
    {"a mode two pixels past the scale's multiple, zoom 3 cut by the buffer", 1442, 1442, 3, 480,
     480, true, 3, 1440, 1440, {1, 1, 1439, 1439, 0, 0, 3}},
};

TEST(PlaceOnOutput, EnlargesTheFrameInTheBuffersPixelsCentredAsAtZoomOne) {
    for (const ZoomedOutputCase& c : zoomedOutputCases) {
        SCOPED_TRACE(c.name);
        const OutputPicture p = PlaceOnOutput(c.modeWidth, c.modeHeight, c.scale, c.logicalWidth,
                                              c.logicalHeight, c.viewporter, false, c.zoom);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        ScreenLayout layout = {};
        layout.blitCount = 1;
        layout.blits[0] = p.blit;
        ExpectBlits(layout, {c.blit});
        // The blit's zoom is the one taken, so wanting 3 and getting 2 puts the readout at 20.
        // Cutting the frame at the buffer's edge does not move it: the last case has it at 30.
        EXPECT_EQ(p.readoutX, ReadoutInset * c.blit.zoom);
        EXPECT_EQ(p.readoutY, ReadoutInset * c.blit.zoom);
    }
}
