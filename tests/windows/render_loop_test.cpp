// The render loop's pieces: the frame header, the per-frame preparation and the two blits into a
// real window of this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "common/fps_text.h"
#include "saver_fixture.h"

namespace {

// Pixel index of a picture position: rows are stored bottom-up.
int PictureIndex(int x, int y) {
    return (FrameSize - 1 - y) * FrameSize + x;
}

TEST(FrameHeader, DescribesTheFrameBufferToTheBlits) {
    const unsigned char expected[40] = {
        40,   0, 0, 0,  // biSize
        0xE0, 1, 0, 0,  // biWidth 480
        0xE0, 1, 0, 0,  // biHeight 480, positive: bottom-up
        1,    0,        // biPlanes
        32,   0,        // biBitCount
        0,    0, 0, 0,  // biCompression BI_RGB
        0,    0, 0, 0,  // biSizeImage
        10,   0, 0, 0,  // biXPelsPerMeter
        10,   0, 0, 0,  // biYPelsPerMeter
        0,    0, 0, 0,  // biClrUsed
        0,    0, 0, 0,  // biClrImportant
    };
    static_assert(sizeof FrameHeader == sizeof expected);
    EXPECT_EQ(std::memcmp(&FrameHeader, expected, sizeof expected), 0);
}

TEST(PrepareFrame, CountsClearsStampsAndBuilds) {
    SaverWindow saver(200, 150, IdleBody);
    std::fill(frameBuffer, frameBuffer + FramePixels, 0xFFFFFFFFu);
    framesSinceFps = 41;
    const DWORD before = GetTickCount();
    PrepareFrame();
    EXPECT_EQ(framesSinceFps.load(), 42u);
    EXPECT_GE(scene.frameTicks, before);
    EXPECT_LE(scene.frameTicks, GetTickCount());
    EXPECT_EQ(scene.frameCounter, 1u);
    EXPECT_TRUE(std::none_of(frameBuffer, frameBuffer + FramePixels,
                             [](std::uint32_t p) { return p > 0x00FFFFFFu; }));
    EXPECT_TRUE(std::any_of(frameBuffer, frameBuffer + FramePixels,
                            [](std::uint32_t p) { return p != 0; }));
}

TEST(FullScreenBlit, CopiesPixelForPixelCentredOnEveryMonitor) {
    // Two monitors in a 1000 x 600 window: a 560 x 600 one on the left, where the frame fits at
    // (40, 60), and a 440 x 300 one at its top right, smaller than the frame, which shows the
    // frame's columns 20 to 459 and rows 90 to 389 and nothing beyond its own edges.
    SaverWindow saver(1000, 600, IdleBody);
    saver.Fill(BLACKNESS);
    const ScreenRect monitors[] = {{0, 0, 560, 600}, {560, 0, 1000, 300}};
    ShareScreenLayout(LayOutScreens({0, 0, 1000, 600}, monitors, 2));
    std::fill(frameBuffer, frameBuffer + FramePixels, 0u);
    frameBuffer[PictureIndex(0, 0)] = 0x00FF0000u;      // red, top left
    frameBuffer[PictureIndex(1, 0)] = 0x00808080u;      // grey beside the red
    frameBuffer[PictureIndex(479, 479)] = 0x000000FFu;  // blue, bottom right
    frameBuffer[PictureIndex(20, 90)] = 0x0000FF00u;    // green: the small monitor's first pixel
    frameBuffer[PictureIndex(459, 389)] = 0x00FFFF00u;  // yellow: and its last
    frameBuffer[PictureIndex(19, 90)] = 0x00FFFFFFu;    // white, just left of what it shows
    frameBuffer[PictureIndex(20, 390)] = 0x00FFFFFFu;   // and just below
    ShowFullScreenFrame();

    const struct {
        int x, y;
        COLORREF colour;
    } expected[] = {
        {40, 60, RGB(255, 0, 0)},
        {41, 60, RGB(128, 128, 128)},
        {519, 539, RGB(0, 0, 255)},
        {60, 150, RGB(0, 255, 0)},
        {499, 449, RGB(255, 255, 0)},
        {59, 150, RGB(255, 255, 255)},
        {39, 60, RGB(0, 0, 0)},
        {40, 59, RGB(0, 0, 0)},
        {520, 539, RGB(0, 0, 0)},
        {560, 0, RGB(0, 255, 0)},
        {999, 299, RGB(255, 255, 0)},
        // The white neighbours fall off the small monitor, onto no other one.
        {559, 0, RGB(0, 0, 0)},
        {560, 300, RGB(0, 0, 0)},
    };
    for (const auto& e : expected) EXPECT_EQ(saver.Pixel(e.x, e.y), e.colour) << e.x << ',' << e.y;
}

TEST(FullScreenBlit, FrameAfterFrameTheScreenHoldsTheNewestWhole) {
    // Frames after the first are copied only where they may differ from the last; after a few
    // dozen, after a new layout and after the window's background is erased, the screen holds the
    // newest frame exactly.
    SaverWindow saver(640, 520, IdleBody, 5000);
    const ScreenRect monitor = {0, 0, 640, 520};
    ShareScreenLayout(LayOutScreens(monitor, &monitor, 1));
    const auto screenHoldsTheFrame = [&] {
        const std::vector<std::uint32_t> shown = saver.FrameArea(80, 20);
        return std::equal(shown.begin(), shown.end(), frameBuffer);
    };
    for (int turn = 0; turn < 40; ++turn) {
        PrepareFrame();
        ShowFullScreenFrame();
    }
    EXPECT_TRUE(screenHoldsTheFrame()) << "after 40 frames";

    const ScreenRect narrower = {0, 0, 600, 520};
    ShareScreenLayout(LayOutScreens(narrower, &narrower, 1));
    saver.Fill(WHITENESS);  // what a new layout would leave unerased
    PrepareFrame();
    ShowFullScreenFrame();
    const std::vector<std::uint32_t> shown = saver.FrameArea(60, 20);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), frameBuffer)) << "new layout";

    ShareScreenLayout(LayOutScreens(monitor, &monitor, 1));
    ShowFullScreenFrame();
    PrepareFrame();
    ShowFullScreenFrame();
    SendMessageA(saver.window, WM_ERASEBKGND, 0, 0);
    PrepareFrame();
    ShowFullScreenFrame();
    EXPECT_TRUE(screenHoldsTheFrame()) << "after the background was erased";
}

struct PreviewCase {
    int width, height;
    int left;  // where the height x height square starts
};

TEST(PreviewBlit, ShrinksIntoACentredSquare) {
    for (const PreviewCase c :
         {PreviewCase{152, 112, 20}, PreviewCase{153, 112, 20}, PreviewCase{100, 150, -25}}) {
        SaverWindow saver(c.width, c.height, IdleBody);
        saver.Fill(BLACKNESS);
        std::fill(frameBuffer, frameBuffer + FramePixels, 0x00FFFFFFu);
        ShowPreviewFrame();
        const int first = std::max(c.left, 0), last = std::min(c.left + c.height, c.width) - 1;
        for (int y : {0, c.height - 1}) {
            EXPECT_EQ(saver.Pixel(first, y), RGB(255, 255, 255)) << c.width << 'x' << c.height;
            EXPECT_EQ(saver.Pixel(last, y), RGB(255, 255, 255)) << c.width << 'x' << c.height;
            if (first > 0) {
                EXPECT_EQ(saver.Pixel(first - 1, y), RGB(0, 0, 0)) << c.width << 'x' << c.height;
            }
            if (last < c.width - 1) {
                EXPECT_EQ(saver.Pixel(last + 1, y), RGB(0, 0, 0)) << c.width << 'x' << c.height;
            }
        }
    }
}

TEST(PreviewBlit, ShrinkingKeepsEveryLitRow) {
    // Shrinking 480 rows to 112 drops most rows; the OR of the dropped into the kept keeps each
    // single lit row visible.
    SaverWindow saver(152, 112, IdleBody);
    for (int row = 0; row < 8; ++row) {
        saver.Fill(BLACKNESS);
        std::fill(frameBuffer, frameBuffer + FramePixels, 0u);
        std::fill(frameBuffer + PictureIndex(0, 200 + row),
                  frameBuffer + PictureIndex(0, 200 + row) + FrameSize, 0x00FFFFFFu);
        ShowPreviewFrame();
        int lit = 0;
        for (int y = 0; y < 112; ++y) lit += saver.Pixel(76, y) == RGB(255, 255, 255);
        EXPECT_GE(lit, 1) << "picture row " << 200 + row;
    }
}

// The system's word that the console's displays are off (0), on (1) or dimmed (2), sent to the
// window as the system sends it.
void SendDisplayState(HWND window, DWORD state) {
    alignas(POWERBROADCAST_SETTING) unsigned char
        message[sizeof(POWERBROADCAST_SETTING) + sizeof state];
    auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(message);
    setting->PowerSetting = {
        0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
    setting->DataLength = sizeof state;
    std::memcpy(setting->Data, &state, sizeof state);
    SendMessageA(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                 reinterpret_cast<LPARAM>(setting));
}

// The frames the full-screen loop counts over a fifth of a second. No message is dispatched
// meanwhile, so that the readout's timer does not take the count.
std::uint32_t FramesCounted() {
    const std::uint32_t before = framesSinceFps.load();
    Sleep(200);
    return framesSinceFps.load() - before;
}

TEST(FullScreenLoop, BuildsNoFrameWhileTheDisplaysAreOff) {
    SaverWindow saver(400, 300, FullScreenLoop);
    EXPECT_GT(FramesCounted(), 0u);
    SendDisplayState(saver.window, 0);
    Sleep(100);  // the turn in progress ends
    EXPECT_EQ(FramesCounted(), 0u) << "displays off";
    SendDisplayState(saver.window, 2);
    EXPECT_GT(FramesCounted(), 0u) << "dimmed";
    SendDisplayState(saver.window, 0);
    Sleep(100);
    EXPECT_EQ(FramesCounted(), 0u) << "off again";
    SendDisplayState(saver.window, 1);
    EXPECT_GT(FramesCounted(), 0u) << "on";
}

}  // namespace
