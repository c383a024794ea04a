// A plain build of one frame, written straight from the shapes' formulas as anyone would write
// it: the view's sines and cosines once per frame, then per point the shape's formula with one
// library call for each sine or cosine it needs, the turn, the projection and the plot. No
// vectors, no tables. The benchmark measures the frame builder against it.
#pragma once

#include <cstdint>

#include "render/scene.h"

// What decides one frame: the shapes shown (to is -1 when the frame does not morph), the morph's
// weight out of 256, the view's angles and the shading.
struct PlainFrame {
    int from, to;
    std::uint32_t weight;
    float spin, tilt;
    float shadeScale;
    std::int16_t shadeBias;
};

// Frame number `frame` of the saver at tick count `ticks`, with the current shading; the scene is
// left as it was.
PlainFrame PlainFrameOf(std::uint32_t frame, std::uint32_t ticks);

// Draws count points into frame (FramePixels pixels, all 0, rows bottom-up).
void PlainBuildFrame(const PlainFrame& f, const PointParam* points, std::uint32_t count,
                     std::uint32_t* frame);

// Where each of count points lands and the value it brings, as PlainBuildFrame would plot them: a
// point outside the frame gets pixel 0 and value 0, which changes nothing.
void PlainPlacements(const PlainFrame& f, const PointParam* points, std::uint32_t count,
                     std::uint32_t* where, std::uint32_t* what);
