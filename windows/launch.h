// The process entry of the Windows saver: the two drawing modes' set-up, the buffers, the window
// class and the saver window's creation. The launch values it sets are in launch_values.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "windows/launch_values.h"

inline constexpr const char* SaverClassName = "WindowsScreenSaverClass";

// Launch values of the two drawing modes. Full screen covers every monitor, leaves their layout
// in screenLayout and raises the process to high priority; the preview fills the client area of
// the window that handle names and draws every point white, and runs the options dialog instead
// (ending the process) when handle names no window.
void SetUpFullScreen();
void SetUpPreview(std::uint32_t handle);

// The drawing modes' two buffers: reads the point count (at most MaxPointCount are used, however
// many are stored), allocates and locks the point set and the frame buffer, and seeds the
// points. Ends the process quietly when either cannot be had, a stored count of 0 included.
void AllocateBuffers();

// Unlocks and frees the point set, then the frame buffer.
void ReleaseBuffers();

// Registers "WindowsScreenSaverClass" for this module; 0 when that fails.
ATOM RegisterSaverClass();

// Creates the saver window from the launch values; its WM_CREATE starts the render thread.
HWND CreateSaverWindow();

// The window handle a command line names, widened as the platform widens 32-bit handles.
HWND WindowFromNumber(std::uint32_t number);

// Process entry: reads the command line, runs its mode to the end and exits with code 0.
[[noreturn]] void RunLaunch();
