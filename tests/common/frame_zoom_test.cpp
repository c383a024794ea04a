// The frame's parts and pixels enlarged into a picture with a stride, and the readout enlarged:
// worked by hand, and against each pixel looked up on its own.
#include "common/frame_zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/format_decimal.h"
#include "common/fps_text.h"
#include "common/readout_glyphs.h"
#include "render/scene.h"

namespace {

constexpr std::uint32_t Untouched = 0xDEADBEEFu;

// A frame whose every pixel holds its own index in the bottom-up buffer.
std::vector<std::uint32_t> NumberedFrame() {
    std::vector<std::uint32_t> frame(FramePixels);
    for (std::uint32_t k = 0; k < FramePixels; ++k) frame[k] = k;
    return frame;
}

TEST(CopyEnlarged, EachPixelABlockFromTheBottomUpRows) {
    // Zoom 2, enlarged columns 1 to 3 and rows 1 and 2: the frame's columns 0, 1, 1 of picture
    // rows 0 and 1, which are buffer rows 479 (from 229920) and 478 (from 229440). The picture's
    // rows are 5 words apart; what lies beyond the part is left alone.
    const std::vector<std::uint32_t> frame = NumberedFrame();
    std::vector<std::uint32_t> picture(10, Untouched);
    CopyEnlarged(frame.data(), 2, {1, 1, 4, 3}, picture.data(), 5);
    const std::vector<std::uint32_t> want = {229920, 229921, 229921, Untouched, Untouched,
                                             229440, 229441, 229441, Untouched, Untouched};
    EXPECT_EQ(picture, want);
}

TEST(CopyEnlarged, EveryPixelIsTheFramePixelUnderIt) {
    struct Case {
        const char* name;
        std::int32_t zoom;
        FramePart part;
    };
    const Case cases[] = {
        {"zoom 1: the part itself", 1, {7, 30, 480, 64}},
        {"zoom 2, the whole frame", 2, {0, 0, 960, 960}},
        {"zoom 3, cut inside blocks on every side", 3, {4, 95, 302, 131}},
        {"zoom 4, whole blocks from the left, cut on the right", 4, {8, 40, 1001, 72}},
        {"zoom 8, within one block", 8, {3817, 3830, 3820, 3839}},
        {"zoom 8, the last block's first pixels", 8, {3832, 0, 3836, 8}},
        {"zoom 5, one column", 5, {1234, 0, 1235, 2400}},
    };
    const std::vector<std::uint32_t> frame = NumberedFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FramePart& p = c.part;
        const std::int32_t width = p.right - p.left, height = p.bottom - p.top;
        const std::int32_t stride = width + 3;
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(stride * height), Untouched);
        CopyEnlarged(frame.data(), c.zoom, p, picture.data(), stride);
        int wrong = 0;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < stride; ++x) {
                const std::int32_t row = (p.top + y) / c.zoom, col = (p.left + x) / c.zoom;
                const std::uint32_t want =
                    x < width ? frame[(FrameSize - 1 - row) * FrameSize + col] : Untouched;
                wrong += picture[static_cast<std::size_t>(y * stride + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FillBlock, FillsTheBlockAlone) {
    std::vector<std::uint32_t> picture(20, 0);
    FillBlock(picture.data() + 6, 5, 3, 7);
    const std::vector<std::uint32_t> want = {0, 0, 0, 0, 0,  //
                                             0, 7, 7, 7, 0,  //
                                             0, 7, 7, 7, 0,  //
                                             0, 7, 7, 7, 0};
    EXPECT_EQ(picture, want);
}

// An image of the given size, all Untouched, with the readout drawn at (x, y) at the zoom.
std::vector<std::uint32_t> Readout(int width, int height, int x, int y, int zoom) {
    std::vector<std::uint32_t> image(static_cast<std::size_t>(width * height), Untouched);
    DrawReadout(image.data(), width, height, x, y, zoom);
    return image;
}

TEST(DrawReadout, EnlargedEachPixelIsABlockOfTheReadoutAtZoom1) {
    std::memcpy(numberText + FpsTextStart, "fps: 50", FpsTextLength);
    const int width1 = FpsTextLength * GlyphAdvance, height1 = GlyphHeight;
    const std::vector<std::uint32_t> one = Readout(width1, height1, 0, 0, 1);
    EXPECT_EQ(std::count(one.begin(), one.end(), Untouched), 0);
    EXPECT_GT(std::count(one.begin(), one.end(), ReadoutPixel), 0);
    for (const int zoom : {2, 3}) {
        SCOPED_TRACE(zoom);
        // Drawn at (5, 4) of an image one pixel short of holding it each way: the last column and
        // row are left out.
        const int x0 = 5, y0 = 4, width = x0 + width1 * zoom - 1, height = y0 + height1 * zoom - 1;
        const std::vector<std::uint32_t> image = Readout(width, height, x0, y0, zoom);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= x0 && y >= y0;
                const std::uint32_t want =
                    inside
                        ? one[static_cast<std::size_t>((y - y0) / zoom * width1 + (x - x0) / zoom)]
                        : Untouched;
                wrong += image[static_cast<std::size_t>(y * width + x)] != want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
