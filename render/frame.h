// Building one frame: the renderer's entry point, with the schedule and the plotting it steps
// through (render/schedule.h, render/plot.h).
#pragma once

#include <cstdint>

#include "render/plot.h"
#include "render/scene.h"
#include "render/schedule.h"

// Advances the scene by one frame and draws it into frameBuffer, which must be all 0, using
// scene.frameTicks as this frame's time stamp.
void BuildFrame();

// Makes frameBuffer all 0 for the next BuildFrame. Up to ListedPointLimit points, BuildFrame
// lists the pixel of every point it draws, and only those pixels are zeroed; after a larger
// frame, or the first time for a frame buffer, the whole frame is. Pixels written by anything but
// BuildFrame are not known to it: such a frame buffer is zeroed by its writer.
void ClearFrame();

// Up to this many points, zeroing each lit pixel costs less than zeroing the frame: each of those
// scattered stores may miss the cache, and at 7000 points they already cost more. The list of
// them is 24 KiB.
inline constexpr std::int32_t ListedPointLimit = 6144;

// Forgets the list: the next ClearFrame zeroes the whole frame. For a new frame buffer.
void ForgetLitPixels();

// Takes the frame buffer as all 0, as its writer has made it: the next ClearFrame has nothing to
// zero, and BuildFrame lists the pixels it lights from there on. For a frame buffer that its
// writer keeps black itself, such as one of several pictures drawn into by turns.
void TakeClearedFrame();

// The pixels that the frames built since the last ClearFrame lit, as indices into frameBuffer
// (row * frameStride + column, the rows in frameRows' order), with count set to how many: every
// lit pixel is among them, some may come twice, and pixel 0 stands in for points outside the
// frame. Null, with count 0, when they are not all listed (more than ListedPointLimit points,
// ReferenceBuildFrame, a frame buffer not yet zeroed whole).
const std::uint32_t* ListedPixels(std::int32_t& count);
