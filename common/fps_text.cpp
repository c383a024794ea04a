// The frame-rate readout's arithmetic and text.
#include "common/fps_text.h"

#include <cstring>

#include "common/format_decimal.h"

std::atomic<std::uint32_t> framesSinceFps{0};
std::uint32_t lastFpsTicks = 0;

std::uint32_t FrameRate(std::uint32_t frames, std::uint32_t elapsed) {
    if (elapsed == 0) return 0;
    return frames * 1000u / elapsed;
}

void UpdateFpsText(std::uint32_t time) {
    // Unsigned difference, so a wrap of the tick count still gives the true interval.
    const std::uint32_t elapsed = time - lastFpsTicks;
    const std::uint32_t frames = framesSinceFps.exchange(0);
    // With no time passed there is no rate to compute: the last one stays on show (0 before
    // the first readout).
    if (elapsed != 0 || numberText[9] == '\0') FormatDecimal(FrameRate(frames, elapsed), numberText);
    lastFpsTicks = time;
    std::memcpy(numberText + FpsTextStart, "fps:", 4);
}
