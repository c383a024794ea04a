// The renderer's process-wide records, and the seeding of the point set.
#include "render/scene.h"

SceneState scene = {};

float ShadeScale = 0.5f;
std::int16_t ShadeBias = 135;

std::uint32_t NPoints = 0;
PointParam* pointSet = nullptr;
std::uint32_t* frameBuffer = nullptr;
FrameRows frameRows = FrameRows::BottomUp;
std::int32_t frameStride = FrameSize;

namespace {
constexpr std::uint32_t SeedStart = 0x12563212u;
constexpr std::uint32_t SeedMultiplier = 0x08088405u;
constexpr std::uint32_t SeedIncrement = 1u;
}  // namespace

PointParam SeedWord(std::uint32_t k) {
    // Jump ahead k steps of the sequence by squaring the step: x -> m x + c composed with itself.
    std::uint32_t mul = SeedMultiplier, add = SeedIncrement;
    std::uint32_t x = SeedStart;
    while (k != 0) {
        if (k & 1u) x = x * mul + add;
        add = add * mul + add;
        mul = mul * mul;
        k >>= 1;
    }
    return x;
}

void SeedPoints() {
    scene.toShape = Shape{};  // the first shape of the schedule
    scene.pointCount = static_cast<std::int32_t>(NPoints);
    std::uint32_t x = SeedStart;
    for (std::uint32_t k = 0; k < NPoints; ++k) {
        pointSet[k] = x;
        x = x * SeedMultiplier + SeedIncrement;
    }
}
