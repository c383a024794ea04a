// The frame centred on a screen side and in a preview window, and the full-screen layout on desks
// of one, two and three monitors, at one zoom and at several, worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/screen_layout.h"
#include "tests/common/expect_blits.h"

namespace {

struct LayoutCase {
    const char* name;
    ScreenRect virtualScreen;
    std::vector<ScreenRect> monitors;
    std::int32_t readoutX, readoutY;
    std::vector<FrameBlit> blits;  // x, y, width, height, frameX, frameY
};

const LayoutCase layoutCases[] = {
    {"one 1024 x 768 monitor",
     {0, 0, 1024, 768},
     {{0, 0, 1024, 768}},
     10, 10,
     {{272, 144, 480, 480, 0, 0}}},
    {"two side by side, the second to the right",
     {0, 0, 2304, 1024},
     {{0, 0, 1024, 768}, {1024, 0, 2304, 1024}},
     10, 10,
     {{272, 144, 480, 480, 0, 0}, {1024 + 400, 272, 480, 480, 0, 0}}},
    {"an 800 x 600 monitor left of the primary",
     {-800, 0, 1024, 768},
     {{0, 0, 1024, 768}, {-800, 0, 0, 600}},
     810, 10,
     {{800 + 272, 144, 480, 480, 0, 0}, {160, 60, 480, 480, 0, 0}}},
    {"one to the left and above, at negative coordinates",
     {-1280, -1024, 1920, 1080},
     {{0, 0, 1920, 1080}, {-1280, -1024, 0, 0}},
     1290, 1034,
     {{1280 + 720, 1024 + 300, 480, 480, 0, 0}, {400, 272, 480, 480, 0, 0}}},
    {"three of mixed sizes, the primary in the middle and the tallest reaching above it",
     {-1366, -200, 1024 + 2560, 1240},
     {{-1366, 100, 0, 868}, {0, 0, 1024, 768}, {1024, -200, 1024 + 2560, 1240}},
     1376, 210,
     {{443, 300 + 144, 480, 480, 0, 0},
      {1366 + 272, 200 + 144, 480, 480, 0, 0},
      {1366 + 1024 + 1040, 480, 480, 480, 0, 0}}},
    // 320 x 200 centres the frame at (-80, -140): only its middle 320 x 200 is shown, on that
    // monitor alone and not on the one beside it.
    {"a monitor smaller than the frame, beside a large one",
     {0, 0, 1024 + 320, 768},
     {{0, 0, 1024, 768}, {1024, 0, 1344, 200}},
     10, 10,
     {{272, 144, 480, 480, 0, 0}, {1024, 0, 320, 200, 80, 140}}},
    // An odd overhang rounds towards minus infinity: 319 gives -81, so the frame's column 81 is
    // the monitor's first.
    {"a single monitor smaller than the frame, odd width",
     {0, 0, 319, 200},
     {{0, 0, 319, 200}},
     10, 10,
     {{0, 0, 319, 200, 81, 140}}},
    {"mirrored displays report the same rectangle twice",
     {0, 0, 1024, 768},
     {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
     10, 10,
     {{272, 144, 480, 480, 0, 0}}},
    {"no monitor reported: the virtual screen stands for one",
     {0, 0, 1366, 768},
     {},
     10, 10,
     {{443, 144, 480, 480, 0, 0}}},
    // Overhangs past 16 bits: (40000 - 480) / 2 = 19760, (33248 - 480) / 2 = 16384.
    {"a 40000 x 2160 monitor left of the primary, at negative coordinates",
     {-40000, 0, 1920, 2160},
     {{0, 0, 1920, 1080}, {-40000, 0, 0, 2160}},
     40010, 10,
     {{40000 + 720, 300, 480, 480, 0, 0}, {19760, 840, 480, 480, 0, 0}}},
    {"a monitor 33248 tall above the primary",
     {0, -33248, 1024, 768},
     {{0, 0, 1024, 768}, {0, -33248, 1024, 0}},
     10, 33258,
     {{272, 33248 + 144, 480, 480, 0, 0}, {272, 16384, 480, 480, 0, 0}}},
};

TEST(FrameOrigin, CentresTheFrameRoundingDown) {
    const std::int64_t cases[][2] = {
        {1024, 272},    {768, 144},     {1366, 443},    {480, 0},
        {320, -80},     {319, -81},     {200, -140},    {481, 0},
        {33248, 16384}, {40000, 19760}, {65535, 32527}, {2147483647, 1073741583},
    };
    for (const auto& c : cases) EXPECT_EQ(FrameOrigin(c[0]), c[1]) << c[0];
}

TEST(FrameOrigin, CentresTheEnlargedFrameRoundingDown) {
    // {side, zoom, origin}: the enlarged frame is 480 x zoom a side.
    const std::int64_t cases[][3] = {
        {1920, 2, 480},  {1081, 2, 60},   {3840, 3, 1200},
        {1000, 3, -220}, {2160, 4, 120},  {2147483647, 8, 1073739903},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameOrigin(c[0], static_cast<std::int32_t>(c[1])), c[2])
            << c[0] << " at " << c[1];
    }
}

TEST(FittingZoom, TheWantedZoomOrTheLargestThatFits) {
    struct Case {
        std::int64_t width, height;
        std::int32_t wanted, zoom;
    };
    const Case cases[] = {
        {3840, 2160, 2, 2}, {3840, 2160, 8, 4},  // 2160 holds 4 frames' heights, not 5
        {1920, 1080, 3, 2}, {1440, 900, 2, 1},  {960, 960, 2, 2},   {959, 960, 2, 1},
        {960, 959, 2, 1},   {400, 300, 3, 1},   {1920, 1080, 0, 1}, {0, 0, 4, 1},
        {-5, 1080, 2, 1},   {std::int64_t{1} << 40, std::int64_t{1} << 40, 8, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FittingZoom(c.width, c.height, c.wanted), c.zoom)
            << c.width << " x " << c.height << " wanting " << c.wanted;
    }
}

TEST(PreviewOriginX, CentresTheSquareRoundingDown) {
    const std::int32_t cases[][3] = {
        {152, 112, 20}, {153, 112, 20}, {100, 150, -25}, {99, 150, -26}, {112, 112, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviewOriginX(c[0], c[1]), c[2]) << c[0] << 'x' << c[1];
}

TEST(LayOutScreens, CentresTheFrameOnEveryMonitor) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        const ScreenLayout layout =
            LayOutScreens(c.virtualScreen, c.monitors.data(), static_cast<int>(c.monitors.size()));
        EXPECT_EQ(layout.window.left, c.virtualScreen.left);
        EXPECT_EQ(layout.window.top, c.virtualScreen.top);
        EXPECT_EQ(layout.window.right, c.virtualScreen.right);
        EXPECT_EQ(layout.window.bottom, c.virtualScreen.bottom);
        EXPECT_EQ(layout.readoutX, c.readoutX);
        EXPECT_EQ(layout.readoutY, c.readoutY);
        ExpectBlits(layout, c.blits);
    }
}

TEST(LayOutScreens, EachMonitorAtItsZoomOrTheLargestThatFits) {
    // A 3840 x 2160 primary wanting 2, a 1920 x 1080 right of it wanting 3 (it holds 2), a
    // 1024 x 768 below the primary wanting 2 (it holds 1) and a 320 x 200 right of that wanting
    // 4: the frame at zoom 1 cut to it, as without a zoom.
    const ScreenRect monitors[] = {
        {0, 0, 3840, 2160}, {3840, 0, 5760, 1080}, {0, 2160, 1024, 2928}, {1024, 2160, 1344, 2360}};
    const std::int32_t zooms[] = {2, 3, 2, 4};
    const ScreenLayout layout = LayOutScreens({0, 0, 5760, 2928}, monitors, 4, zooms);
    EXPECT_EQ(layout.readoutX, 10);
    EXPECT_EQ(layout.readoutY, 10);
    ExpectBlits(layout, {{1440, 600, 960, 960, 0, 0, 2},
                         {3840 + 480, 60, 960, 960, 0, 0, 2},
                         {272, 2160 + 144, 480, 480, 0, 0, 1},
                         {1024, 2160, 320, 200, 80, 140, 1}});
}

TEST(LayOutScreens, AnEnlargedFrameIsCutToTheWindowAnywhere) {
    // On a 1000 x 1000 monitor at zoom 2 the 960-pixel frame starts at (20, 20). A window from
    // x = 301 to 700 holds its enlarged columns 281 to 679: the first is the second half of the
    // frame's column 140.
    const ScreenRect monitor = {0, 0, 1000, 1000};
    const std::int32_t zoom = 2;
    const ScreenLayout layout = LayOutScreens({301, 0, 700, 1000}, &monitor, 1, &zoom);
    ExpectBlits(layout, {{0, 20, 399, 960, 281, 0, 2}});
    // With no monitor listed the window counts as one, at the zoom given for it.
    const std::int32_t three = 3;
    ExpectBlits(LayOutScreens({0, 0, 3840, 2160}, nullptr, 0, &three),
                {{1200, 360, 1440, 1440, 0, 0, 3}});
}

TEST(LayOutScreens, MonitorsBeyondTheLimitGetNoFrame) {
    // A wall of 20 monitors of 100 x 100 in a row: the first MaxMonitors show the frame.
    std::vector<ScreenRect> wall;
    for (int k = 0; k < 20; ++k) wall.push_back({k * 100, 0, k * 100 + 100, 100});
    const ScreenLayout layout = LayOutScreens({0, 0, 2000, 100}, wall.data(), 20);
    ASSERT_EQ(layout.blitCount, MaxMonitors);
    EXPECT_EQ(layout.blits[MaxMonitors - 1].x, (MaxMonitors - 1) * 100);
    EXPECT_EQ(layout.blits[MaxMonitors - 1].frameX, 190);
}

}  // namespace
