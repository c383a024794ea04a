// Setting the renderer up: the point set and frame buffer it draws with, the seeding, and the
// shading. The launch gives memory of its own; tests, tools and the benchmark let RenderBuffers
// own it.
#pragma once

#include <cstdint>
#include <vector>

#include "render/scene.h"

// Full screen: nearer points brighter. Preview: every point white.
enum class Shading { FullScreen, Preview };

// Sets ShadeScale and ShadeBias for the shading.
void SetShading(Shading shading);

// Makes pointMemory (room for `points` entries) the point set and frameMemory (FramePixels
// pixels) the frame buffer, starts the scene afresh and seeds the points. points must be at least
// 1; the frame buffer is left as it is.
void SetUpRenderer(std::uint32_t points, PointParam* pointMemory, std::uint32_t* frameMemory);

// The renderer set up with memory of its own, held for the object's life, with the shading
// given; the full-screen shading, bottom-up rows and no memory afterwards. One at a time, since the
// renderer's records are process-wide.
class RenderBuffers {
  public:
    RenderBuffers(std::uint32_t points, Shading shading, std::size_t framePadding = 0);
    ~RenderBuffers();
    RenderBuffers(const RenderBuffers&) = delete;
    RenderBuffers& operator=(const RenderBuffers&) = delete;

    // The frame buffer with framePadding words before and after it, for tests that check that
    // nothing is written outside.
    std::vector<std::uint32_t>& PaddedFrame() { return pixels_; }

  private:
    std::vector<PointParam> points_;
    std::vector<std::uint32_t> pixels_;
};
