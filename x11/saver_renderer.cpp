// The renderer driven by the X11 program, set up with the renderer's own RenderBuffers as every
// other user of it is.
#include "x11/saver_renderer.h"

#include <memory>

#include "render/frame.h"
#include "render/scene.h"
#include "render/setup.h"

namespace {
std::unique_ptr<RenderBuffers> renderer;
}  // namespace

void StartRenderer(std::uint32_t points, std::uint32_t firstFrame) {
    renderer.reset();
    renderer = std::make_unique<RenderBuffers>(points, Shading::FullScreen);
    SeekSchedule(firstFrame);
}

void SeekRenderer(std::uint32_t frame) {
    SeekSchedule(frame);
}

void UseShading(bool preview) {
    SetShading(preview ? Shading::Preview : Shading::FullScreen);
}

const std::uint32_t* BuildNextFrame(std::uint32_t ticks) {
    ClearFrame();
    scene.frameTicks = ticks;
    BuildFrame();
    return frameBuffer;
}

void ReleaseRenderer() {
    renderer.reset();
}
