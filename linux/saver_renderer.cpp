// The renderer driven by the Linux saver, set up with the renderer's own RenderBuffers as every
// other user of it is.
#include "linux/saver_renderer.h"

#include <memory>

#include "render/frame.h"
#include "render/scene.h"
#include "render/setup.h"

namespace {
// Holds one renderer and steers it through the render code's globals for the target buffer, its
// row order and its stride. StartRenderer comes first; a buffer may then be chosen before
// BuildNextFrame clears it, draws and returns it.
std::unique_ptr<RenderBuffers> renderer;
std::uint32_t* ownFrame = nullptr;
}  // namespace

void StartRenderer(std::uint32_t points, std::uint32_t firstFrame) {
    // Destroys the old buffers before new ones are built; assignment alone would have both alive
    // at once.
    renderer.reset();
    renderer = std::make_unique<RenderBuffers>(points, Shading::FullScreen);
    ownFrame = frameBuffer;
    SeekSchedule(firstFrame);
}

void DrawFramesInto(std::uint32_t* pixels) {
    std::uint32_t* const target = pixels != nullptr ? pixels : ownFrame;
    // An unchanged target returns early, so ForgetLitPixels runs only on a switch of buffers.
    if (target == frameBuffer) return;
    frameBuffer = target;
    frameRows = pixels != nullptr ? FrameRows::TopDown : FrameRows::BottomUp;
    frameStride = FrameSize;
    ForgetLitPixels();
}

void DrawNextFrameInto(std::uint32_t* topLeft, std::int32_t stride) {
    frameBuffer = topLeft;
    frameRows = FrameRows::TopDown;
    frameStride = stride;
    TakeClearedFrame();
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
    ownFrame = nullptr;
}
