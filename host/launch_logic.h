// The launch's pure arithmetic: the command line's mode and window handle, and where the frame
// goes in a full-screen or preview window.
#pragma once

#include <cstdint>

// The mode one process runs, chosen once from its command line.
enum class SaverMode { FullScreen, Preview, Configure, ChangePassword };

// What the command line asks for: the mode and the window handle written after the mode letter
// (0 when there is none, and always 0 for full screen, which takes no handle).
struct LaunchRequest {
    SaverMode mode;
    std::uint32_t handle;
};

// The window handle written in decimal at the very end of text, or 0 when text is empty, longer
// than 10 characters or does not end in a digit. Wraps modulo 2^32.
std::uint32_t ParseDecimal(const char* text);

// Reads the switch after the first "/" of the whole command line.
LaunchRequest ReadCommandLine(const char* commandLine);

// Where the 480-pixel frame starts along a screen side of the given length so that it is centred;
// negative when the screen is smaller than the frame.
std::int32_t FrameOrigin(std::int32_t screenExtent);

// Left edge of the height x height square that the preview frame is stretched to, centred in a
// preview window of the given size.
std::int32_t PreviewOriginX(std::int32_t width, std::int32_t height);
