// The renderer set up for a test: its buffers with guard pixels on both sides of the frame, the
// scene seeded afresh; the frame's digest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/frame.h"
#include "render/scene.h"
#include "render/setup.h"

// Sets the renderer up with a frame buffer between guard pixels; the full-screen shading again
// afterwards.
class RenderWorld {
public:
    static constexpr std::size_t Guard = 4096;
    static constexpr std::uint32_t GuardValue = 0xDEADBEEFu;

    explicit RenderWorld(std::uint32_t count, bool preview = false)
        : buffers_(count, preview ? Shading::Preview : Shading::FullScreen, Guard),
          pixels_(buffers_.PaddedFrame()) {
        std::fill(pixels_.begin(), pixels_.end(), GuardValue);
        Clear();
    }

    void Clear() { std::fill(frameBuffer, frameBuffer + FramePixels, 0u); }

    // Builds the next frame into a cleared buffer at the given tick count.
    void Build(std::uint32_t ticks) {
        Clear();
        scene.frameTicks = ticks;
        BuildFrame();
    }

    std::uint32_t Pixel(int column, int row) const { return frameBuffer[row * FrameSize + column]; }

    bool GuardsIntact() const {
        return std::all_of(pixels_.begin(), pixels_.begin() + Guard,
                           [](std::uint32_t p) { return p == GuardValue; }) &&
               std::all_of(pixels_.end() - Guard, pixels_.end(),
                           [](std::uint32_t p) { return p == GuardValue; });
    }

    std::size_t LitPixels() const {
        return static_cast<std::size_t>(
            std::count_if(frameBuffer, frameBuffer + FramePixels, [](std::uint32_t p) { return p != 0; }));
    }

private:
    RenderBuffers buffers_;
    std::vector<std::uint32_t>& pixels_;
};

// 64-bit FNV-1a over the frame's pixels, byte by byte in memory order (blue, green, red, 0).
inline std::uint64_t FrameDigest(const std::uint32_t* pixels) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int k = 0; k < FramePixels; ++k) {
        for (int byte = 0; byte < 4; ++byte) {
            h ^= (pixels[k] >> (8 * byte)) & 0xFFu;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}
