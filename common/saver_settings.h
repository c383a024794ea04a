// The saver's settings and its readout as every front end has them: the number of points a user
// may choose and the one shown without a choice, and the frame-rate readout's colour, period and
// place. The texts that are not C++ (the XScreenSaver settings description, the man page, the web
// page's slider and scripts) take the numbers from these lines when the build is configured
// (common/CMakeLists.txt reads them), so each number is written here alone.
#pragma once

#include <cstdint>

// The points a user may choose, on every front end, and the number shown without a choice. The
// renderer itself takes up to MaxPointCount (render/scene.h), as many as render-frames offers.
inline constexpr std::uint32_t MinSaverPoints = 1;
inline constexpr std::uint32_t MaxSaverPoints = 99999;
inline constexpr std::uint32_t DefaultSaverPoints = 5000;

// The most a front end enlarges the frame: each of its pixels shown as a block of up to this many
// pixels a side, which an 8K screen holds.
inline constexpr std::int32_t MaxZoom = 8;

// The readout's dark green, 8 bits a channel, and the same as a pixel 0x00RRGGBB.
inline constexpr std::uint8_t ReadoutRed = 0x00, ReadoutGreen = 0x1F, ReadoutBlue = 0x00;
inline constexpr std::uint32_t ReadoutPixel =
    std::uint32_t{ReadoutRed} << 16 | std::uint32_t{ReadoutGreen} << 8 | ReadoutBlue;

// Milliseconds from one readout to the next: the rate it shows is over that long.
inline constexpr std::uint32_t ReadoutPeriodMs = 500;

// The readout's distance from the left and top of the primary monitor (of the window, in a
// preview or a window of its own; of the frame, or of the screen in full screen, on the web page).
inline constexpr std::int32_t ReadoutInset = 10;
