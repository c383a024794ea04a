// The scalar path's last steps for one point: the blend of a morph, and the plot of the point.
#pragma once

#include <cstdint>

#include "render/scene.h"

// Blends the toShape result with scene.fromPoint by scene.morphWeight / 256.
Point3 BlendPoints(double x2, double y2, double z2);

// Turns, projects and shades one point and keeps it in its pixel if it is at least as bright as
// what the pixel holds; lists the pixel at litPixelCursor unless that is null.
void PlotPoint(double x, double y, double z);

// Where the pixel of the next point drawn is listed, moving on by one each time; or null.
extern std::uint32_t* litPixelCursor;
