// The render thread's two loops, full screen and preview, and the frame header for the blits.
#pragma once

#include <windows.h>

#include <atomic>

// Describes the frame buffer to the blits: 480 x 480, 32 bits a pixel, rows bottom-up.
extern const BITMAPINFOHEADER FrameHeader;

// Set by the saver window when it is destroyed; each loop checks it at the top of every turn and
// returns once it is set.
extern std::atomic<bool> renderStopRequested;

// Set by the full-screen saver window while every display is off: the full-screen loop then builds
// no frame, and counts none, until it is cleared.
extern std::atomic<bool> displaysOff;

// Set by the saver window when it has painted over the frame (erasing its background): the next
// full-screen blit copies the whole frame, not only the parts where it changed.
extern std::atomic<bool> wholeFrameDue;

// Render-thread bodies: clear, build and blit frame after frame into saverWnd, pixel for pixel
// centred on every monitor (full screen) or stretched into a centred square (preview). Each frame
// is built once, however many monitors show it.
DWORD WINAPI FullScreenLoop(LPVOID);
DWORD WINAPI PreviewLoop(LPVOID);

// One frame's work before the blit: count it, clear the buffer, stamp it and build it.
void PrepareFrame();

// Copy the frame buffer into saverWnd through a device context taken and given back here; full
// screen at the places of the newest layout handed over in layoutHandoff. Full screen, a frame
// whose pixels and the last one's the renderer listed is copied only where the two may differ,
// band by band; a new layout, a frame not listed or wholeFrameDue copies the whole frame.
void ShowFullScreenFrame();
void ShowPreviewFrame();
