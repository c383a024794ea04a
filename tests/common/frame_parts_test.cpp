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

TEST(FrameParts, EachCopyShowsItsPiecesOfThePartsWhereItLies) {
    // Two monitors: one shows the whole frame at (100, 50), the other, 200 x 100 at (700, 0),
    // the frame's columns 50 to 249 and rows 20 to 119.
    const FrameBlit blits[] = {{100, 50, 480, 480, 0, 0}, {700, 0, 200, 100, 50, 20}};
    FrameParts parts;
    parts.band[0] = {60, 10, 70, 30};     // rows 10 to 29: on the second from row 20
    parts.band[2] = {300, 64, 310, 70};   // right of what the second shows
    parts.band[3] = {40, 100, 100, 128};  // rows 100 to 119 and columns 50 to 99 there
    ShownPart out[2 * Bands];
    ASSERT_EQ(PartsShown(blits, 2, parts, out), 5);
    EXPECT_EQ(out[0].part, parts.band[0]);
    EXPECT_EQ(out[0].x, 160);
    EXPECT_EQ(out[0].y, 60);
    EXPECT_EQ(out[1].part, parts.band[2]);
    EXPECT_EQ(out[1].x, 400);
    EXPECT_EQ(out[1].y, 114);
    EXPECT_EQ(out[2].part, parts.band[3]);
    EXPECT_EQ(out[2].x, 140);
    EXPECT_EQ(out[2].y, 150);
    EXPECT_EQ(out[3].part, (FramePart{60, 20, 70, 30}));
    EXPECT_EQ(out[3].x, 710);
    EXPECT_EQ(out[3].y, 0);
    EXPECT_EQ(out[4].part, (FramePart{50, 100, 100, 120}));
    EXPECT_EQ(out[4].x, 700);
    EXPECT_EQ(out[4].y, 80);
}

TEST(FrameParts, AnEnlargedCopyShowsItsPiecesEnlarged) {
    // The first copy shows the whole frame at zoom 2 from (100, 50); the second, cut to a window,
    // zoom 2 from its enlarged column 281 (the second half of the frame's column 140) at (0, 20).
    const FrameBlit blits[] = {{100, 50, 960, 960, 0, 0, 2}, {0, 20, 399, 960, 281, 0, 2}};
    FrameParts parts;
    parts.band[0] = {60, 10, 70, 30};    // left of what the second shows
    parts.band[1] = {130, 32, 150, 40};  // on the second from enlarged column 281
    ShownPart out[2 * Bands];
    ASSERT_EQ(PartsShown(blits, 2, parts, out), 3);
    EXPECT_EQ(out[0].part, (FramePart{120, 20, 140, 60}));
    EXPECT_EQ(out[0].x, 220);
    EXPECT_EQ(out[0].y, 70);
    EXPECT_EQ(out[1].part, (FramePart{260, 64, 300, 80}));
    EXPECT_EQ(out[1].x, 360);
    EXPECT_EQ(out[1].y, 114);
    EXPECT_EQ(out[2].part, (FramePart{281, 64, 300, 80}));
    EXPECT_EQ(out[2].x, 0);
    EXPECT_EQ(out[2].y, 84);
    EXPECT_TRUE(IsEmpty(ShownOn(blits[1], parts.band[0])));
    EXPECT_TRUE(IsEmpty(ShownOn(blits[0], FramePart{})));
}

}  // namespace
