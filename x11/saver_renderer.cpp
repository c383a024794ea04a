// The renderer's process-wide records, set up for the X11 program as the Windows saver sets them.
#include "x11/saver_renderer.h"

#include <algorithm>
#include <vector>

#include "render/frame.h"
#include "render/scene.h"

namespace {
std::vector<PointParam> pointStore;
std::vector<std::uint32_t> frameStore;
}  // namespace

void SetUpRenderer(std::uint32_t points, std::uint32_t firstFrame) {
    pointStore.assign(points, 0);
    frameStore.assign(FramePixels, 0);
    scene = SceneState{};
    NPoints = points;
    pointSet = pointStore.data();
    frameBuffer = frameStore.data();
    SeedPoints();
    SeekSchedule(firstFrame);
}

void SeekRenderer(std::uint32_t frame) {
    SeekSchedule(frame);
}

void UseShading(bool preview) {
    ShadeScale = preview ? 0.0f : 0.5f;
    ShadeBias = preview ? 255 : 135;
}

const std::uint32_t* BuildNextFrame(std::uint32_t ticks) {
    std::fill(frameStore.begin(), frameStore.end(), 0u);
    scene.frameTicks = ticks;
    BuildFrame();
    return frameBuffer;
}

void ReleaseRenderer() {
    pointSet = nullptr;
    frameBuffer = nullptr;
    NPoints = 0;
    pointStore = {};
    frameStore = {};
}
