// The renderer's set-up, one way for the launch, the tools, the benchmark and the tests.
#include "render/setup.h"

#include "render/frame.h"

void SetShading(Shading shading) {
    const bool preview = shading == Shading::Preview;
    ShadeScale = preview ? 0.0f : 0.5f;
    ShadeBias = preview ? 255 : 135;
}

void SetUpRenderer(std::uint32_t points, PointParam* pointMemory, std::uint32_t* frameMemory) {
    NPoints = points;
    pointSet = pointMemory;
    frameBuffer = frameMemory;
    ForgetLitPixels();
    // Cleared before seeding, because SeedPoints puts the shape schedule at its start in the
    // scene; clearing afterwards would wipe that.
    scene = {};
    SeedPoints();
}

RenderBuffers::RenderBuffers(std::uint32_t points, Shading shading, std::size_t framePadding)
    : points_(points), pixels_(FramePixels + 2 * framePadding) {
    SetShading(shading);
    SetUpRenderer(points, points_.data(), pixels_.data() + framePadding);
}

// This body runs before the vectors are destroyed, so the process-wide pointers are already null
// when the memory they named is freed.
RenderBuffers::~RenderBuffers() {
    SetShading(Shading::FullScreen);
    frameRows = FrameRows::BottomUp;
    frameStride = FrameSize;
    NPoints = 0;
    pointSet = nullptr;
    frameBuffer = nullptr;
}
