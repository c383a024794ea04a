// The render thread's loops: count, clear, build and blit each frame.
#include "windows/render_loops.h"

#include "common/fps_text.h"
#include "common/screen_layout.h"
#include "render/frame.h"
#include "windows/launch_values.h"
#include "windows/screens.h"

const BITMAPINFOHEADER FrameHeader = {
    sizeof(BITMAPINFOHEADER), FrameSize, FrameSize, 1, 32, BI_RGB, 0, 10, 10, 0, 0};

std::atomic<bool> renderStopRequested{false};
std::atomic<bool> displaysOff{false};

namespace {
// How often a loop that waits for the displays looks again: soon enough to go on at once to a
// person's eye, seldom enough to cost nothing.
constexpr DWORD DisplaysOffPollMs = 50;
}  // namespace

void PrepareFrame() {
    // Counted before it is built, so a turn in progress already shows in the readout.
    framesSinceFps.fetch_add(1);
    ClearFrame();
    scene.frameTicks = GetTickCount();
    BuildFrame();
}

void ShowFullScreenFrame() {
    // The same frame on every monitor, each copy cut to its own monitor.
    const ScreenLayout& layout = TakeNewest(layoutHandoff);
    HDC dc = GetDC(saverWnd);
    for (int k = 0; k < layout.blitCount; ++k) {
        const FrameBlit& b = layout.blits[k];
        // The buffer's rows run bottom-up, so the part's source corner is its bottom-left one.
        SetDIBitsToDevice(dc, b.x, b.y, b.width, b.height, b.frameX,
                          FrameSize - b.frameY - b.height, 0, FrameSize, frameBuffer,
                          reinterpret_cast<const BITMAPINFO*>(&FrameHeader), DIB_RGB_COLORS);
    }
    ReleaseDC(saverWnd, dc);
}

void ShowPreviewFrame() {
    HDC dc = GetDC(saverWnd);
    // Shrinking ORs the dropped rows and columns into the kept ones, so thin bright lines survive.
    SetStretchBltMode(dc, WHITEONBLACK);
    StretchDIBits(dc, PreviewOriginX(windowWidth, windowHeight), 0, windowHeight, windowHeight, 0,
                  0, FrameSize, FrameSize, frameBuffer,
                  reinterpret_cast<const BITMAPINFO*>(&FrameHeader), DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(saverWnd, dc);
}

DWORD WINAPI FullScreenLoop(LPVOID) {
    while (!renderStopRequested.load()) {
        if (displaysOff.load()) {
            Sleep(DisplaysOffPollMs);
            continue;
        }
        PrepareFrame();
        ShowFullScreenFrame();
        Sleep(1);
    }
    return 0;
}

DWORD WINAPI PreviewLoop(LPVOID) {
    while (!renderStopRequested.load()) {
        PrepareFrame();
        ShowPreviewFrame();
    }
    return 0;
}
