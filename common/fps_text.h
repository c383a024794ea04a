// The frame-rate readout's arithmetic and text, shared by the Windows and the X11 saver.
#pragma once

#include <atomic>
#include <cstdint>

// Frames the render loop has begun since the last readout; the render thread adds one per turn,
// the readout takes the count and resets it in one exchange.
extern std::atomic<std::uint32_t> framesSinceFps;

// Tick count of the last readout, or of the saver window's creation before the first one.
extern std::uint32_t lastFpsTicks;

// Frames per second over an interval of elapsed milliseconds, in 32-bit arithmetic; 0 when no
// time has passed.
std::uint32_t FrameRate(std::uint32_t frames, std::uint32_t elapsed);

// Turns the frames counted since the last readout into a rate over the time that really passed
// up to `time`, and leaves "fps:" and the rate's last three digits at numberText + 3. When no
// time has passed the last rate stays.
void UpdateFpsText(std::uint32_t time);

// Where the readout's seven characters start in numberText, and how many there are.
inline constexpr int FpsTextStart = 3;
inline constexpr int FpsTextLength = 7;
