// A saver window made in the test process as the launch makes it, for the Windows tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "render/scene.h"
#include "render/setup.h"
#include "windows/launch.h"
#include "windows/render_loops.h"
#include "windows/saver_window.h"
#include "windows/screens.h"

// A saver window of this test process, made as the launch makes it: buffers, seeded points,
// launch values, the window class and the window, with the render body of the test's choosing.
// The window is a top-level pop-up at (0, 0) of the given size.
class SaverWindow {
  public:
    SaverWindow(int width, int height, LPTHREAD_START_ROUTINE body, std::uint32_t points = 500)
        : buffers_(points, Shading::FullScreen) {
        moduleInstance = GetModuleHandleA(nullptr);
        windowX = 0;
        windowY = 0;
        windowWidth = width;
        windowHeight = height;
        windowStyle = WS_POPUP | WS_VISIBLE;
        windowExStyle = 0;
        renderBody = body;
        renderStopRequested = false;
        saverWnd = nullptr;

        parentWnd = nullptr;
        RegisterSaverClass();
        window = CreateSaverWindow();
        ShowWindow(window, SW_SHOWNORMAL);
        Pump(50);
    }

    ~SaverWindow() {
        if (IsWindow(window)) DestroyWindow(window);
        // Whatever the window posted on its way out stays behind in this test.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        UnregisterClassA(SaverClassName, moduleInstance);
    }

    // Dispatches this thread's messages for about the given time.
    static void Pump(DWORD milliseconds) {
        const DWORD start = GetTickCount();
        MSG message;
        while (GetTickCount() - start < milliseconds) {
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            Sleep(5);
        }
    }

    // Takes a WM_CLOSE that the window posted to itself, if there is one.
    bool TakePostedClose() {
        MSG message;
        return PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
    }

    // The window's pixel at client coordinates, as the screen shows it.
    COLORREF Pixel(int x, int y) const {
        HDC dc = GetDC(window);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return colour;
    }

    // The window's pixels in the square of the frame's size at (x, y), as 0x00RRGGBB words with the
    // rows bottom-up, the frame buffer's own format.
    std::vector<std::uint32_t> FrameArea(int x, int y) const {
        const BITMAPINFOHEADER header = {
            sizeof header, FrameSize, FrameSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC dc = GetDC(window);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&header),
                                          DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, FrameSize, FrameSize, dc, x, y, SRCCOPY);
        GdiFlush();
        const auto* words = static_cast<const std::uint32_t*>(bits);
        std::vector<std::uint32_t> pixels(words, words + FramePixels);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window, dc);
        return pixels;
    }

    void Fill(DWORD rop) const {
        HDC dc = GetDC(window);
        PatBlt(dc, 0, 0, windowWidth, windowHeight, rop);
        ReleaseDC(window, dc);
    }

    HWND window = nullptr;

  private:
    RenderBuffers buffers_;
};

// A render body that draws nothing and stops when asked, for tests of the window alone.
inline DWORD WINAPI IdleBody(LPVOID) {
    while (!renderStopRequested.load()) Sleep(1);
    return 0;
}
