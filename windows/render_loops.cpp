// The render thread's loops: count, clear, build and blit each frame.
#include "windows/render_loops.h"

#include <cstring>

#include "common/fps_text.h"
#include "common/frame_parts.h"
#include "common/frame_picture.h"
#include "common/screen_layout.h"
#include "render/frame.h"
#include "windows/launch_values.h"
#include "windows/screens.h"

const BITMAPINFOHEADER FrameHeader = {
    sizeof(BITMAPINFOHEADER), FrameSize, FrameSize, 1, 32, BI_RGB, 0, 10, 10, 0, 0};

std::atomic<bool> renderStopRequested{false};
std::atomic<bool> displaysOff{false};
std::atomic<bool> wholeFrameDue{false};

namespace {
// How often a loop that waits for the displays looks again: soon enough to go on at once to a
// person's eye, seldom enough to cost nothing.
constexpr DWORD DisplaysOffPollMs = 50;

// What the last full-screen blit copied from: the layout, and the parts that hold its frame's
// pixels when the renderer listed them.
ScreenLayout shownLayout = {};
ShownFrame shownFrame;

bool SameLayout(const ScreenLayout& a, const ScreenLayout& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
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
    std::int32_t count = 0;
    const std::uint32_t* lit = ListedPixels(count);
    const FrameParts litParts = PartsHolding(lit, count, FrameRows::BottomUp);
    // Taken first, so that a paint after it is followed by a whole frame next time.
    const bool whole = wholeFrameDue.exchange(false) || !SameLayout(layout, shownLayout);
    const FrameParts parts = shownFrame.Next(litParts, lit != nullptr, whole);
    // Kept off the render thread's small stack; that thread alone uses it.
    static ShownPart shown[MaxMonitors * Bands];
    const int pieces = PartsShown(layout.blits, layout.blitCount, parts, shown);
    HDC dc = GetDC(saverWnd);
    for (int k = 0; k < pieces; ++k) {
        const FramePart& p = shown[k].part;
        // The buffer's rows run bottom-up, so the part's source corner is its bottom-left one.
        SetDIBitsToDevice(dc, shown[k].x, shown[k].y, static_cast<DWORD>(p.right - p.left),
                          static_cast<DWORD>(p.bottom - p.top), p.left, FrameSize - p.bottom, 0,
                          FrameSize, frameBuffer, reinterpret_cast<const BITMAPINFO*>(&FrameHeader),
                          DIB_RGB_COLORS);
    }
    ReleaseDC(saverWnd, dc);
    shownLayout = layout;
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
            // What the displays show when they come on again is not known: a whole frame then.
            wholeFrameDue.store(true);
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
