// The screen-saver command line of the Windows saver: the mode and the window handle it names.
// Pure text reading, so that it builds and is tested anywhere.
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

// Reads the switch after the first "/" that follows the program's own name (quoted or not) on the
// command line.
LaunchRequest ReadCommandLine(const char* commandLine);
