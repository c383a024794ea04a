// The launch values of the two drawing modes, set up in this process against real windows and
// the real screen metrics.
// The DPI awareness functions of recent systems, which the tests call directly.
#define WINVER 0x0A00
#define _WIN32_WINNT 0x0A00
#include <windows.h>

#include <gtest/gtest.h>

#include "windows/launch.h"
#include "windows/screens.h"
#include "windows/render_loops.h"
#include "render/scene.h"
#include "render/setup.h"
#include "windows/settings_store.h"

namespace {

HWND MakeParent(int width, int height) {
    WNDCLASSA parentClass = {};
    parentClass.lpfnWndProc = DefWindowProcA;
    parentClass.hInstance = GetModuleHandleA(nullptr);
    parentClass.lpszClassName = "PreviewParent";
    RegisterClassA(&parentClass);
    return CreateWindowExA(0, "PreviewParent", nullptr, WS_POPUP, 40, 30, width, height, nullptr, nullptr,
                           parentClass.hInstance, nullptr);
}

TEST(SetUpPreview, FillsTheParentsClientAreaAndDrawsWhite) {
    const struct {
        int width, height;
    } cases[] = {{152, 112}, {100, 150}};
    for (const auto& c : cases) {
        HWND parent = MakeParent(c.width, c.height);
        ASSERT_NE(parent, nullptr);
        SetUpPreview(static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(parent)));
        EXPECT_EQ(parentWnd, parent);
        EXPECT_EQ(windowX, 0);
        EXPECT_EQ(windowY, 0);
        EXPECT_EQ(windowWidth, c.width);
        EXPECT_EQ(windowHeight, c.height);
        EXPECT_EQ(windowStyle, 0x50000000u);
        EXPECT_EQ(windowExStyle, 0u);
        EXPECT_EQ(renderBody, PreviewLoop);
        EXPECT_EQ(ShadeScale, 0.0f);
        EXPECT_EQ(ShadeBias, 255);
        DestroyWindow(parent);
    }
    // The preview keeps the normal priority.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    SetShading(Shading::FullScreen);
}

TEST(SetUpPreview, TakesTheParentsDpiAwareness) {
    // The parent is made under another awareness than the thread's, as a window of another
    // process may be.
    const DPI_AWARENESS_CONTEXT before = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    HWND parent = MakeParent(152, 112);
    ASSERT_NE(parent, nullptr);
    SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    ASSERT_FALSE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                              GetWindowDpiAwarenessContext(parent)));
    SetUpPreview(static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(parent)));
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(GetThreadDpiAwarenessContext(),
                                             GetWindowDpiAwarenessContext(parent)));
    DestroyWindow(parent);
    SetThreadDpiAwarenessContext(before);
    SetShading(Shading::FullScreen);
}

TEST(SetUpFullScreen, CoversTheScreenAtHighPriorityWithTheFrameCentred) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The tests run on the virtual screen of scripts/test-windows, where the frame's place is
    // known.
    ASSERT_EQ(width, 1024) << "a test screen of 1024 x 768";
    ASSERT_EQ(height, 768) << "a test screen of 1024 x 768";
    SetUpFullScreen();
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(parentWnd, nullptr);
    // The test screen is one monitor, so the virtual screen is that monitor at (0, 0).
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(windowX, 0);
    EXPECT_EQ(windowY, 0);
    EXPECT_EQ(windowWidth, width);
    EXPECT_EQ(windowHeight, height);
    EXPECT_EQ(windowStyle, 0x90000000u);
    EXPECT_EQ(windowExStyle, static_cast<DWORD>(WS_EX_TOPMOST));
    EXPECT_EQ(renderBody, FullScreenLoop);
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);

    // The layout is the UI thread's and is waiting for the render thread too.
    const ScreenLayout* layouts[] = {&screenLayout, &TakeNewest(layoutHandoff)};
    for (const ScreenLayout* layout : layouts) {
        EXPECT_EQ(layout->readoutX, 10);
        EXPECT_EQ(layout->readoutY, 10);
        ASSERT_EQ(layout->blitCount, 1);
        const FrameBlit& blit = layout->blits[0];
        EXPECT_EQ(blit.width, 480);
        EXPECT_EQ(blit.height, 480);
        // (1024 - 480) / 2 and (768 - 480) / 2.
        EXPECT_EQ(blit.x, 272);
        EXPECT_EQ(blit.y, 144);
    }
}

TEST(AllocateBuffers, UsesAtMostAMillionPointsWhateverIsStored) {
    // Sized and seeded for what the setting asks, up to a million points; a larger number, or
    // four bytes of another type that read as one, runs with a million.
    const struct {
        DWORD type;
        std::uint32_t stored;
        std::uint32_t used;
    } cases[] = {
        {REG_DWORD, 250, 250},
        {REG_DWORD, 99999, 99999},
        {REG_DWORD, 1000000, 1000000},
        {REG_DWORD, 1000001, 1000000},
        {REG_DWORD, 0x7FFFFFFFu, 1000000},
        {REG_DWORD, 0xFFFFFFFFu, 1000000},
        {REG_DWORD_BIG_ENDIAN, 0xE8030000u, 1000000},  // the bytes of big-endian 1000
    };
    for (const auto& c : cases) {
        HKEY settings;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(settings, SettingsValueName, 0, c.type, reinterpret_cast<const BYTE*>(&c.stored), 4);
        RegCloseKey(settings);
        scene = {};
        AllocateBuffers();
        EXPECT_EQ(NPoints, c.used) << c.stored;
        EXPECT_EQ(scene.pointCount, static_cast<std::int32_t>(c.used)) << c.stored;
        EXPECT_EQ(LocalSize(LocalHandle(pointSet)), SIZE_T{c.used} * sizeof(PointParam)) << c.stored;
        EXPECT_EQ(pointSet[c.used - 1], SeedWord(c.used - 1)) << c.stored;
        ReleaseBuffers();
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Pellin_s");
    scene = {};
    NPoints = 0;
}

}  // namespace
