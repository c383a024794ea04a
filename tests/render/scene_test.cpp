// Seeding of the point set, the schedule's start, and the renderer's constants.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render/frame.h"
#include "render/scene.h"
#include "render/setup.h"
#include "render/shapes.h"

namespace {

// SetUpRenderer gets bare pointers, and the scene is used after this returns, so both buffers are
// static. The caller receives a copy, which a later Seed with another count leaves alone.
std::vector<PointParam> Seed(std::uint32_t count) {
    static std::vector<PointParam> points;
    static std::vector<std::uint32_t> frame(FramePixels);
    points.assign(count, 0);
    SetUpRenderer(count, points.data(), frame.data());
    return points;
}

}  // namespace

TEST(SeedPoints, FirstWordsAndTheirParameters) {
    struct Case {
        PointParam word;
        int u, v;
    };
    // u is the low half of the word and v the high half, each read as a signed 16-bit number:
    // 0x12563212 splits into 0x3212 = 12818 and 0x1256 = 4694, while 0xEE10 gives 60944 - 65536 =
    // -4592.
    const Case first[] = {{0x12563212u, 12818, 4694},
                          {0xEE10425Bu, 16987, -4592},
                          {0xF36037C8u, 14280, -3232},
                          {0x5BE436E9u, 14057, 23524},
                          {0x770D368Eu, 13966, 30477}};
    const std::vector<PointParam> points = Seed(5);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(points[k], first[k].word) << k;
        EXPECT_EQ(ParamU(points[k]), first[k].u) << k;
        EXPECT_EQ(ParamV(points[k]), first[k].v) << k;
        EXPECT_EQ(SeedWord(static_cast<std::uint32_t>(k)), first[k].word) << k;
    }
}

TEST(SeedPoints, OnePointAndTheScheduleStart) {
    const std::vector<PointParam> points = Seed(1);
    EXPECT_EQ(points[0], 0x12563212u);
    EXPECT_EQ(scene.pointCount, 1);
    EXPECT_EQ(scene.toShape, Shape::CubeCross);
    EXPECT_EQ(scene.fromShape, Shape::CubeCross);
    EXPECT_EQ(scene.frameCounter, 0u);
    EXPECT_EQ(scene.morphWeight, 0u);
}

// Seeds in turn through the same static buffers; the comparisons work because each result is a
// separate copy.
TEST(SeedPoints, SmallerCountsArePrefixesAndSeedingRepeats) {
    const std::vector<PointParam> large = Seed(99999);
    const std::vector<PointParam> again = Seed(99999);
    EXPECT_EQ(large, again);
    const std::vector<PointParam> small = Seed(5000);
    // Walks the 5000 small entries only, so it proves a prefix and not equal lengths.
    EXPECT_TRUE(std::equal(small.begin(), small.end(), large.begin()));
    // The jump-ahead agrees with the sequence far out.
    EXPECT_EQ(SeedWord(99998), large[99998]);
}

TEST(RendererConstants, BitPatternsAreTheNearestFloats) {
    // Each constant is given by its bit pattern; each must be the float nearest its value.
    EXPECT_EQ(AngleUnit, static_cast<float>(std::numbers::pi / 32767.0));
    // The quotient is formed in double and rounded once to float, so the comparison can be exact;
    // a constant one bit away would fail.
    EXPECT_EQ(UnitScale, static_cast<float>(1.0 / 32767.0));
    EXPECT_EQ(PhaseRate, 0.0002f);
    EXPECT_EQ(MorphStep, 1.0f / 256);

    const ShapeParamBlock& p = ShapeParams;
    EXPECT_EQ(p.KnotCoil, 1.8f);
    EXPECT_EQ(p.KnotLoopAngle, static_cast<float>(8 * std::numbers::pi));
    EXPECT_EQ(p.KnotCoilAngle, static_cast<float>(28 * std::numbers::pi));
    EXPECT_EQ(p.ArmWinding, static_cast<float>(3 * std::numbers::pi));
}
