#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/frame.h"
#include "render/scene.h"

// Owns the point set and a frame buffer with guard pixels on both sides, seeds the scene afresh
// and restores the full-screen shading.
class RenderWorld {
public:
    static constexpr std::size_t Guard = 4096;
    static constexpr std::uint32_t GuardValue = 0xDEADBEEFu;

    explicit RenderWorld(std::uint32_t count, bool preview = false)
        : points_(count), pixels_(FramePixels + 2 * Guard, GuardValue) {
        ShadeScale = preview ? 0.0f : 0.5f;
        ShadeBias = preview ? 255 : 135;
        NPoints = count;
        pointSet = points_.data();
        frameBuffer = pixels_.data() + Guard;
        scene = {};
        SeedPoints();
        Clear();
    }
    ~RenderWorld() {
        ShadeScale = 0.5f;
        ShadeBias = 135;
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
    std::vector<PointParam> points_;
    std::vector<std::uint32_t> pixels_;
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
