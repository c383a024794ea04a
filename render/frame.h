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
