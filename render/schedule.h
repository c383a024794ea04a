// The shape schedule: which shape a frame shows, which it morphs into and how far, and the turn
// of the view from the frame's tick count.
#pragma once

#include <cstdint>

#include "render/shapes.h"

// Frames a shape stays up, and frames its morph into the next one takes, at the period's end.
inline constexpr std::uint32_t ShapePeriod = 1024;
inline constexpr std::uint32_t MorphFrames = 256;
// Frames of the whole cycle: every shape of ShapeList shown once, each with its morph into the
// next.
inline constexpr std::uint32_t CycleFrames = ShapeCount * ShapePeriod;

// Moves the schedule on to the frame about to be built and sets the view's angles from
// scene.frameTicks: the first step of every frame.
void AdvanceFrame();

// Sets tiltAngle and spinAngle from scene.frameTicks, as AdvanceFrame does for each frame.
void SetFrameAngles();

// Sets the shape schedule to what it is after `frame` frames have been built since seeding, so
// that the next BuildFrame builds frame number `frame`. Costs the same for any frame.
void SeekSchedule(std::uint32_t frame);
