#pragma once

#include <cstdint>

#include "render/scene.h"

// Frames a shape stays up, frames its morph into the next one takes, and the whole cycle.
inline constexpr std::uint32_t ShapePeriod = 1024;
inline constexpr std::uint32_t MorphFrames = 256;

// Advances the scene by one frame and draws it into frameBuffer, which must be all 0, using
// scene.frameTicks as this frame's time stamp.
void BuildFrame();

// Sets tiltAngle and spinAngle from scene.frameTicks, as BuildFrame does for each frame.
void SetFrameAngles();

// Blends the toShape result with scene.fromPoint by scene.morphWeight / 256.
Point3 BlendPoints(double x2, double y2, double z2);

// Turns, projects and shades one point and keeps it in its pixel if it is at least as bright as
// what the pixel holds.
void PlotPoint(double x, double y, double z);

// Sets the shape schedule to what it is after `frame` frames have been built since seeding, so
// that the next BuildFrame builds frame number `frame`. Costs the same for any frame.
void SeekSchedule(std::uint32_t frame);
