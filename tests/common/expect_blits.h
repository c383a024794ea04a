// The frame's copies of a screen layout checked against the expected ones, field by field, for
// the tests of both front ends' layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "common/screen_layout.h"

inline void ExpectBlits(const ScreenLayout& layout, const std::vector<FrameBlit>& want) {
    ASSERT_EQ(layout.blitCount, static_cast<int>(want.size()));
    for (int k = 0; k < layout.blitCount; ++k) {
        const FrameBlit& got = layout.blits[k];
        const FrameBlit& w = want[static_cast<std::size_t>(k)];
        EXPECT_EQ(got.x, w.x) << "blit " << k;
        EXPECT_EQ(got.y, w.y) << "blit " << k;
        EXPECT_EQ(got.width, w.width) << "blit " << k;
        EXPECT_EQ(got.height, w.height) << "blit " << k;
        EXPECT_EQ(got.frameX, w.frameX) << "blit " << k;
        EXPECT_EQ(got.frameY, w.frameY) << "blit " << k;
        EXPECT_EQ(got.zoom, w.zoom) << "blit " << k;
    }
}
