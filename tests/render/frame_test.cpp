// The shape schedule, the view's angles, and the plotting and blending of single points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/frame.h"
#include "render/reference.h"
#include "render/shapes.h"
#include "tests/render/render_fixture.h"

namespace {

struct Schedule {
    std::uint32_t frameCounter, morphWeight;
    Shape fromShape, toShape;
    bool operator==(const Schedule&) const = default;
};

Schedule Now() {
    return {scene.frameCounter, scene.morphWeight, scene.fromShape, scene.toShape};
}

// Sets the view for a tick count and plots one point into a cleared frame.
void PlotAt(std::uint32_t ticks, double x, double y, double z) {
    scene.frameTicks = ticks;
    SetFrameAngles();
    PlotPoint(x, y, z);
}

}  // namespace

TEST(Schedule, ShapesAndMorphsThroughTheFirstPeriods) {
    RenderWorld world(1);
    struct Step {
        std::uint32_t frame;  // the frame about to be built
        std::uint32_t weight;
        Shape from, to;
        bool blends;  // the frame evaluates the to shape and keeps the from point
    };
    using enum Shape;
    // The last shape of the list morphs into the first, and the cycle starts again.
    const Shape last = static_cast<Shape>(ShapeCount - 1);
    const std::uint32_t lastPeriod = CycleFrames - ShapePeriod;
    const Step steps[] = {
        {0, 0, CubeCross, PulsingBall, false},
        {1, 0, CubeCross, PulsingBall, false},
        {768, 0, CubeCross, PulsingBall, false},
        {769, 1, CubeCross, PulsingBall, true},
        {1023, 255, CubeCross, PulsingBall, true},
        {1024, 0, PulsingBall, SpiralGalaxy, false},
        {1793, 1, PulsingBall, SpiralGalaxy, true},
        {lastPeriod, 0, last, CubeCross, false},
        {lastPeriod + 769, 1, last, CubeCross, true},
        {CycleFrames - 1, 255, last, CubeCross, true},
        {CycleFrames, 0, CubeCross, PulsingBall, false},
        {CycleFrames * 3 + 5, 0, CubeCross, PulsingBall, false},
    };
    const FloatPoint3 untouched = {-7.0f, -7.0f, -7.0f};
    std::uint32_t built = 0;
    for (const Step& s : steps) {
        while (built < s.frame) {
            world.Build(0);
            ++built;
        }
        scene.fromPoint = untouched;
        world.Build(0);
        ++built;
        EXPECT_EQ(scene.morphWeight, s.weight) << s.frame;
        EXPECT_EQ(scene.fromShape, s.from) << s.frame;
        EXPECT_EQ(scene.toShape, s.to) << s.frame;
        EXPECT_EQ(scene.fromPoint.x != untouched.x, s.blends) << s.frame;
        EXPECT_EQ(scene.frameCounter, s.frame + 1) << s.frame;
    }
}

TEST(Schedule, SeekingEqualsStepping) {
    RenderWorld world(1);
    for (std::uint32_t frame = 0; frame <= 2 * ShapeCount * ShapePeriod + 3; ++frame) {
        const Schedule stepped = Now();
        SeekSchedule(frame);
        ASSERT_EQ(Now(), stepped) << frame;
        world.Build(frame * 16);
    }
}

TEST(Schedule, SeekFarOutAndStepOverTheWrap) {
    RenderWorld world(1);
    // A far frame renders the same as that frame's offset within the cycle when the schedule
    // agrees, so check against arithmetic: the number of switches made before it, counted in
    // the shapes' list (switch k leaves shape k mod ShapeCount for the next).
    const auto shapeAt = [](std::uint32_t k) { return static_cast<Shape>(k % ShapeCount); };
    // 4000000000 = 3906250 periods: frames 0, 1024, ... have made 3906250 switches, so the frame
    // starts the period of shape 3906250.
    SeekSchedule(4000000000u);
    EXPECT_EQ(scene.frameCounter, 4000000000u);
    EXPECT_EQ(scene.toShape, shapeAt(3906250));
    world.Build(0);
    EXPECT_EQ(scene.fromShape, shapeAt(3906250));
    EXPECT_EQ(scene.toShape, shapeAt(3906251));

    // Frame 2^32 - 1 comes after 4194304 switches: shape 4194304 is next, and morphing in at
    // weight 255. Past 2^32 the count restarts at a switch, and the shapes go on in turn from
    // where they were.
    SeekSchedule(0xFFFFFFFFu);
    EXPECT_EQ(scene.toShape, shapeAt(4194304));
    EXPECT_EQ(scene.morphWeight, 254u);
    world.Build(0);
    EXPECT_EQ(scene.morphWeight, 255u);
    EXPECT_EQ(scene.frameCounter, 0u);
    world.Build(0);
    EXPECT_EQ(scene.fromShape, shapeAt(4194304));
    EXPECT_EQ(scene.toShape, shapeAt(4194305));
    EXPECT_EQ(scene.morphWeight, 0u);
}

TEST(FrameAngles, FollowTheSignedTickCount) {
    struct Case {
        std::uint32_t ticks;
        float tilt, spin;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f},
        // PhaseRate is a hair below 0.0002, so 1000 ms turn a hair less than 0.2.
        {1000, 0.199999988f, 0.399999976f},
        {0x80000000u, -429496.71875f, -858993.4375f},
        {0xFFFFFFFFu, -0.000199999995f, -0.00039999999f},
    };
    for (const Case& c : cases) {
        scene.frameTicks = c.ticks;
        SetFrameAngles();
        EXPECT_EQ(scene.tiltAngle, c.tilt) << c.ticks;
        EXPECT_EQ(scene.spinAngle, c.spin) << c.ticks;
        EXPECT_EQ(scene.spinAngle, 2 * scene.tiltAngle) << c.ticks;
    }
    EXPECT_NEAR(scene.tiltAngle, -0.0002, 1e-9);
}

TEST(PlotPoint, LandsRoundedHalvesToEvenAndShadedByDepth) {
    struct Case {
        std::uint32_t ticks;
        double x, y, z;
        int column, row;
        std::uint32_t brightness;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 240, 240, 135},
        {0, 0.5, -0.5, 1, 240, 240, 136},
        {0, 1.5, 2.5, 1, 242, 242, 136},
        {0, -0.5, 0.5, -1, 240, 240, 134},
        {0, 0, 0, 237, 240, 240, 254},
        {0, 0, 0, -237, 240, 240, 16},
        {0, -240.5, 239.4, 0, 0, 479, 135},
        {1000, 100, 0, 0, 332, 248, 154},
        {7854, 100, 50, 20, 140, 220, 110},
    };
    for (const Case& c : cases) {
        RenderWorld world(1);
        PlotAt(c.ticks, c.x, c.y, c.z);
        EXPECT_EQ(world.Pixel(c.column, c.row), c.brightness * 0x010101u)
            << c.ticks << ": " << c.x << ", " << c.y << ", " << c.z;
        EXPECT_EQ(world.LitPixels(), 1u);
    }
    RenderWorld world(1);
    PlotAt(7854, 100, 50, 20);
    EXPECT_NE(frameBuffer[105740], 0u);
}

TEST(PlotPoint, PreviewDrawsEveryPointWhite) {
    RenderWorld world(1, true);
    PlotAt(1000, 100, 0, 0);
    PlotAt(0, 0, 0, -237);
    PlotAt(0, 10, 10, 237);
    EXPECT_EQ(world.Pixel(332, 248), 0xFFFFFFu);
    EXPECT_EQ(world.Pixel(240, 240), 0xFFFFFFu);
    EXPECT_EQ(world.Pixel(250, 250), 0xFFFFFFu);
}

TEST(PlotPoint, KeepsTheBrightestPointOfAPixel) {
    RenderWorld world(1);
    PlotAt(0, 0, 0, 20);    // 145
    PlotAt(0, 0.2, 0, 10);  // 140, dimmer: stays 145
    EXPECT_EQ(world.Pixel(240, 240), 145u * 0x010101u);
    PlotAt(0, 0, -0.3, 40);  // 155, brighter: replaces
    EXPECT_EQ(world.Pixel(240, 240), 155u * 0x010101u);
    PlotAt(0, 0.1, 0.1, 39.5);  // 154.75 rounds to 155: a tie leaves the same value
    EXPECT_EQ(world.Pixel(240, 240), 155u * 0x010101u);
    EXPECT_EQ(world.LitPixels(), 1u);
}

TEST(PlotPoint, DropsPointsOutsideTheFrameOrNotFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, z;
    };
    // Outside the frame in the unturned view (239.5 rounds to the even 240, one past the edge),
    // or with a brightness that is no 32-bit number.
    const Case outside[] = {{239.5, 0, 0}, {-240.6, 0, 0}, {0, 239.5, 0}, {0, -241, 0},
                            {1e300, 0, 0}, {0, 0, 1e300},  {0, 0, -1e12}};
    for (const Case& c : outside) {
        RenderWorld world(1);
        PlotAt(0, c.x, c.y, c.z);
        EXPECT_EQ(world.LitPixels(), 0u) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_TRUE(world.GuardsIntact());
    }
    const Case notFinite[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, nan},
                              {inf, 0, 0}, {0, -inf, 0}, {0, 0, inf}};
    for (const Case& c : notFinite) {
        RenderWorld world(1);
        for (std::uint32_t ticks : {0u, 1000u, 0x80000000u}) PlotAt(ticks, c.x, c.y, c.z);
        EXPECT_EQ(world.LitPixels(), 0u) << c.x << ", " << c.y << ", " << c.z;
        EXPECT_TRUE(world.GuardsIntact());
    }
}

TEST(BlendPoints, MixesTheSinglePrecisionFromPoint) {
    RenderWorld world(1);
    scene.fromPoint = {static_cast<float>(0.1), -8.0f, 100.0f};
    const struct {
        std::uint32_t weight;
        double x, y, z;
    } cases[] = {
        {1, (1.0 + static_cast<double>(0.1f) * 255) / 256, -8.0 * 255 / 256,
         (1.0 + 100.0 * 255) / 256},
        {128, 0.5 + static_cast<double>(0.1f) * 0.5, -4.0, 50.5},
        {255, 255.0 / 256 + static_cast<double>(0.1f) / 256, -8.0 / 256, (255.0 + 100.0) / 256},
    };
    for (const auto& c : cases) {
        scene.morphWeight = c.weight;
        const Point3 r = BlendPoints(1.0, 0.0, 1.0);
        EXPECT_NEAR(r.x, c.x, 1e-12) << c.weight;
        EXPECT_NEAR(r.y, c.y, 1e-12) << c.weight;
        EXPECT_NEAR(r.z, c.z, 1e-12) << c.weight;
    }
}

TEST(BuildFrame, StaysInsideTheFrameForWholeCyclesOfSamples) {
    RenderWorld world(99999);
    for (std::uint32_t frame = 0; frame < ShapeCount * ShapePeriod; frame += 97) {
        SeekSchedule(frame);
        world.Build(frame * 1237u + 0x7FFF0000u);
        ASSERT_GT(world.LitPixels(), 1000u) << frame;
    }
    EXPECT_TRUE(world.GuardsIntact());
}

TEST(ClearFrame, LeavesEveryPixelZeroAfterTheFramesBuilt) {
    // Counts that list their pixels and counts that do not; still and morph frames in turn, the
    // loop of a render thread, then two frames on top of each other with no clear between.
    for (std::uint32_t count : {1u, 64u, 5000u, std::uint32_t{ListedPointLimit},
                                std::uint32_t{ListedPointLimit} + 1, 30000u}) {
        RenderWorld world(count);
        std::uint32_t ticks = 0x7FFFF000u;
        for (std::uint32_t frame : {400u, 896u, 2 * ShapePeriod + 400, 4 * ShapePeriod + 896,
                                    9 * ShapePeriod + 400}) {
            SeekSchedule(frame);
            for (int turn = 0; turn < 3; ++turn) {
                ClearFrame();
                ASSERT_EQ(world.LitPixels(), 0u) << count << ", frame " << frame;
                scene.frameTicks = ticks += 997;
                BuildFrame();
                ASSERT_GT(world.LitPixels(), 0u) << count << ", frame " << frame;
            }
        }
        scene.frameTicks = ticks += 997;
        BuildFrame();
        ClearFrame();
        EXPECT_EQ(world.LitPixels(), 0u) << count << ", two frames";
        EXPECT_TRUE(world.GuardsIntact()) << count;
    }
}

TEST(ListedPixels, HoldEveryPixelLitSinceTheClear) {
    // Up to the limit, every lit pixel is listed, a frame's points at most once each; above it,
    // or drawn by the reference build, nothing is.
    for (std::uint32_t count : {1u, 5000u, std::uint32_t{ListedPointLimit},
                                std::uint32_t{ListedPointLimit} + 1}) {
        RenderWorld world(count);
        std::int32_t listed = -1;
        for (std::uint32_t frame : {400u, 896u, 6 * ShapePeriod + 830}) {
            SeekSchedule(frame);
            ClearFrame();
            scene.frameTicks = frame * 16;
            BuildFrame();
            const std::uint32_t* pixels = ListedPixels(listed);
            if (count > std::uint32_t{ListedPointLimit}) {
                EXPECT_EQ(pixels, nullptr) << count;
                EXPECT_EQ(listed, 0);
                continue;
            }
            ASSERT_NE(pixels, nullptr) << count << ", frame " << frame;
            EXPECT_EQ(listed, static_cast<std::int32_t>(count));
            std::vector<bool> inList(FramePixels);
            for (std::int32_t k = 0; k < listed; ++k) inList.at(pixels[k]) = true;
            for (int k = 0; k < FramePixels; ++k)
                ASSERT_TRUE(frameBuffer[k] == 0 || inList[k]) << count << ", pixel " << k;
        }
        ReferenceBuildFrame();
        EXPECT_EQ(ListedPixels(listed), nullptr);
    }
}

TEST(ClearFrame, ZeroesTheWholeFrameOfANewBuffer) {
    // A new frame buffer may hold anything; so may one the reference build drew into.
    RenderWorld world(100);
    std::fill(frameBuffer, frameBuffer + FramePixels, 0x00ABCDEFu);
    ClearFrame();
    EXPECT_EQ(world.LitPixels(), 0u);
    ReferenceBuildFrame();
    ASSERT_GT(world.LitPixels(), 0u);
    ClearFrame();
    EXPECT_EQ(world.LitPixels(), 0u);
}
