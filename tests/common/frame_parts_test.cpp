// The parts of the frame that a new frame changes: each band of rows with the smallest part that
// holds its pixels, in either row order of the frame buffer, and what a monitor shows of them.
#include "common/frame_parts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool IsEmpty(const FramePart& part) {
    return part.left >= part.right;
}

struct Spot {
    int col, row;  // row from the top
};

// Two spots at the corners of the first band, one in the second, one in the last row.
const Spot spots[] = {{5, 0}, {470, 31}, {100, 32}, {7, 479}};

std::vector<std::uint32_t> IndicesOf(FrameRows rows) {
    std::vector<std::uint32_t> indices;
    for (const Spot& s : spots) {
        const int bufferRow = rows == FrameRows::TopDown ? s.row : FrameSize - 1 - s.row;
        indices.push_back(static_cast<std::uint32_t>(bufferRow * FrameSize + s.col));
    }
    return indices;
}

TEST(FrameParts, EachBandHoldsItsPixelsInEitherRowOrder) {
    for (FrameRows rows : {FrameRows::BottomUp, FrameRows::TopDown}) {
        const std::vector<std::uint32_t> pixels = IndicesOf(rows);
        const FrameParts parts =
            PartsHolding(pixels.data(), static_cast<std::int32_t>(pixels.size()), rows);
        EXPECT_EQ(parts.band[0], (FramePart{5, 0, 471, 32}));
        EXPECT_EQ(parts.band[1], (FramePart{100, 32, 101, 33}));
        EXPECT_EQ(parts.band[Bands - 1], (FramePart{7, 479, 8, 480}));
        for (int k = 2; k < Bands - 1; ++k) EXPECT_TRUE(IsEmpty(parts.band[k])) << k;
    }
    EXPECT_TRUE(IsEmpty(PartsHolding(nullptr, 0, FrameRows::BottomUp).band[0]));
}

TEST(FrameParts, TheUnionHoldsBothBandByBand) {
    FrameParts a, b;
    a.band[3] = {10, 100, 20, 110};
    b.band[3] = {15, 96, 40, 105};
    b.band[4] = {1, 130, 2, 131};
    const FrameParts both = Union(a, b);
    EXPECT_EQ(both.band[3], (FramePart{10, 96, 40, 110}));
    EXPECT_EQ(both.band[4], b.band[4]);
    EXPECT_TRUE(IsEmpty(both.band[0]));
}

TEST(FrameParts, AMonitorShowsWhatFallsWithinItsCopy) {
    // A monitor smaller than the frame shows its columns 50 to 249 and rows 20 to 119.
    const FrameBlit blit = {300, 0, 200, 100, 50, 20};
    EXPECT_EQ(ShownOn(blit, WholeFrame.band[0]), (FramePart{50, 20, 250, 120}));
    EXPECT_EQ(ShownOn(blit, {60, 0, 70, 32}), (FramePart{60, 20, 70, 32}));
    const FramePart beside = ShownOn(blit, {250, 20, 300, 30});
    EXPECT_TRUE(IsEmpty(beside));
    const FramePart below = ShownOn(blit, {60, 120, 70, 150});
    EXPECT_GE(below.top, below.bottom);
}

}  // namespace
