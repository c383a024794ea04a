// The renderer driven by the Linux saver, set up with the renderer's own RenderBuffers as every
// other user of it is.
#include "linux/saver_renderer.h"

#include "render/frame.h"
#include "render/scene.h"

// The member order matters: buffers_ sets up the process-wide frameBuffer, which ownFrame_ then
// copies so that DrawFramesInto(nullptr) can return to it.
SaverRenderer::SaverRenderer(std::uint32_t points, std::uint32_t firstFrame)
    : buffers_(points, Shading::FullScreen), ownFrame_(frameBuffer) {
    SeekSchedule(firstFrame);
}

void SaverRenderer::DrawFramesInto(std::uint32_t* pixels) {
    std::uint32_t* const target = pixels != nullptr ? pixels : ownFrame_;
    // An unchanged target keeps its record of lit pixels.
    if (target == frameBuffer) return;
    frameBuffer = target;
    frameRows = pixels != nullptr ? FrameRows::TopDown : FrameRows::BottomUp;
    frameStride = FrameSize;
    // Pixels listed so far lie in the old target, so they cannot guide the clearing of this one.
    ForgetLitPixels();
}

void SaverRenderer::DrawNextFrameInto(std::uint32_t* topLeft, std::int32_t stride) {
    frameBuffer = topLeft;
    frameRows = FrameRows::TopDown;
    frameStride = stride;
    TakeClearedFrame();
}

void SaverRenderer::Seek(std::uint32_t frame) {
    SeekSchedule(frame);
}

void SaverRenderer::UseShading(bool preview) {
    SetShading(preview ? Shading::Preview : Shading::FullScreen);
}

// The result is the current target: after DrawNextFrameInto, topLeft, with rows stride pixels
// apart.
const std::uint32_t* SaverRenderer::BuildNextFrame(std::uint32_t ticks) {
    ClearFrame();
    scene.frameTicks = ticks;
    BuildFrame();
    return frameBuffer;
}
