// BuildFrame against the straightforward ReferenceBuildFrame: the same frames, pixel for pixel,
// and the same scene state afterwards, with each kernel set the processor can run. A build
// without kernel sets skips the tests that compare only those.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/frame.h"
#include "render/kernels.h"
#include "render/reference.h"
#include "render/shapes.h"
#include "tests/render/render_fixture.h"

namespace {

// Tick counts that turn the view in every direction, including the sign change of the count.
const std::uint32_t tickCycle[] = {0u,          1u,          999u,        123457u,  0x7FFFFFFFu,
                                   0x80000000u, 0xFFFFFFFFu, 0x9E3779B9u, 2345679u, 0xC0000001u};

struct Snapshot {
    std::vector<std::uint32_t> pixels;
    std::uint32_t frameCounter, morphWeight;
    Shape fromShape, toShape;
    std::int32_t pointIndex;
    float fromX, fromY, fromZ, spin, tilt;
};

Snapshot BuildWith(void (*build)(), RenderWorld& world, std::uint32_t frame, std::uint32_t ticks) {
    SeekSchedule(frame);
    scene.pointIndex = 0;
    scene.fromPoint = {};
    world.Clear();
    scene.frameTicks = ticks;
    build();
    return {std::vector<std::uint32_t>(frameBuffer, frameBuffer + FramePixels),
            scene.frameCounter,
            scene.morphWeight,
            scene.fromShape,
            scene.toShape,
            scene.pointIndex,
            scene.fromPoint.x,
            scene.fromPoint.y,
            scene.fromPoint.z,
            scene.spinAngle,
            scene.tiltAngle};
}

// Whether the build has a kernel set to compare: without one BuildFrame is the scalar path itself,
// and the tests that compare only the kernel sets with the reference build have nothing to compare.
bool AnyKernelSet() {
    for (KernelSet set : AllKernelSets)
        if (KernelSetAvailable(set)) return true;
    return false;
}
constexpr const char* NoKernelSet = "this build has no kernel set to compare with the reference";

// Compares the fast build of each frame with the reference build for every available kernel set.
struct ShadingValues {
    float scale;
    std::int16_t bias;
};

void ExpectSameFrames(std::uint32_t count, const std::vector<std::uint32_t>& frames, bool preview,
                      const ShadingValues* shading = nullptr) {
    RenderWorld world(count, preview);
    if (shading) ShadeScale = shading->scale, ShadeBias = shading->bias;
    std::size_t tick = 0;
    for (std::uint32_t frame : frames) {
        const std::uint32_t ticks = tickCycle[tick++ % std::size(tickCycle)];
        const Snapshot want = BuildWith(ReferenceBuildFrame, world, frame, ticks);
        for (KernelSet set : AllKernelSets) {
            if (!KernelSetAvailable(set)) continue;
            const KernelSet before = CurrentKernelSet();
            SelectKernelSet(set);
            const Snapshot got = BuildWith(BuildFrame, world, frame, ticks);
            SelectKernelSet(before);
            const std::string where = "N " + std::to_string(count) + ", frame " +
                                      std::to_string(frame) + ", ticks " + std::to_string(ticks) +
                                      ", " + KernelSetName(set);
            std::size_t differing = 0, first = 0;
            for (std::size_t k = FramePixels; k-- > 0;)
                if (got.pixels[k] != want.pixels[k]) ++differing, first = k;
            ASSERT_EQ(differing, 0u) << where << ": first at pixel " << first << ", 0x" << std::hex
                                     << got.pixels[first] << " instead of 0x" << want.pixels[first];
            EXPECT_EQ(got.frameCounter, want.frameCounter) << where;
            EXPECT_EQ(got.morphWeight, want.morphWeight) << where;
            EXPECT_EQ(got.fromShape, want.fromShape) << where;
            EXPECT_EQ(got.toShape, want.toShape) << where;
            EXPECT_EQ(got.pointIndex, want.pointIndex) << where;
            EXPECT_EQ(got.fromX, want.fromX) << where;
            EXPECT_EQ(got.fromY, want.fromY) << where;
            EXPECT_EQ(got.fromZ, want.fromZ) << where;
            EXPECT_EQ(got.spin, want.spin) << where;
            EXPECT_EQ(got.tilt, want.tilt) << where;
        }
        EXPECT_TRUE(world.GuardsIntact());
    }
}

// Each shape alone and each morph halfway, plus the edges of the schedule: the first frame, the
// last unblended one, the first and last blended ones, the wrap from the last shape to the first.
std::vector<std::uint32_t> ShapeFrames() {
    const std::uint32_t cycle = ShapeCount * ShapePeriod;
    std::vector<std::uint32_t> frames = {0, 768, 769, 1023, cycle - ShapePeriod, cycle - 1, cycle};
    for (std::uint32_t k = 0; k < ShapeCount; ++k) {
        frames.push_back(k * ShapePeriod + 401);
        frames.push_back(k * ShapePeriod + 897);
    }
    return frames;
}

}  // namespace

TEST(FastFrame, EveryShapeAndMorphAtSmallCounts) {
    if (!AnyKernelSet()) GTEST_SKIP() << NoKernelSet;
    // Counts around the widths of the kernels' vectors and blocks, where the last block is partly
    // empty and its vectors fill no whole group.
    for (std::uint32_t count : {1u, 2u, 3u, 4u, 5u, 40u, 63u, 64u, 65u, 100u, 5000u})
        ExpectSameFrames(count, ShapeFrames(), false);
}

TEST(FastFrame, EveryShapeAndMorphAtLargeCounts) {
    if (!AnyKernelSet()) GTEST_SKIP() << NoKernelSet;
    // Past 65536 the faces of the cubes and the rings of the gyroscope start again from j = 0.
    for (std::uint32_t count : {65537u, 99999u}) ExpectSameFrames(count, ShapeFrames(), false);
}

TEST(FastFrame, SweepOfTheWholeCycle) {
    if (!AnyKernelSet()) GTEST_SKIP() << NoKernelSet;
    std::vector<std::uint32_t> frames;
    for (std::uint32_t frame = 3; frame < ShapeCount * ShapePeriod; frame += 37)
        frames.push_back(frame);
    ExpectSameFrames(5000, frames, false);
}

TEST(FastFrame, PreviewShadingAndFarFrames) {
    if (!AnyKernelSet()) GTEST_SKIP() << NoKernelSet;
    ExpectSameFrames(5000, ShapeFrames(), true);
    ExpectSameFrames(777, {4000000001u, 0xFFFFFFFFu, 0x80000300u}, false);
}

TEST(FastFrame, TopDownRowsHoldTheSameFrameUpsideDown) {
    // Every path, the scalar one and each kernel set, in the frame sizes where the blocks' vectors
    // are partly empty and where the cubes' faces start again.
    for (std::uint32_t count : {1u, 65u, 5000u, 99999u}) {
        RenderWorld world(count);
        for (std::uint32_t frame : ShapeFrames()) {
            const Snapshot want = BuildWith(ReferenceBuildFrame, world, frame, 0x9E3779B9u);
            frameRows = FrameRows::TopDown;
            std::vector<std::pair<std::string, Snapshot>> built;
            built.emplace_back("scalar", BuildWith(ReferenceBuildFrame, world, frame, 0x9E3779B9u));
            for (KernelSet set : AllKernelSets) {
                if (!KernelSetAvailable(set)) continue;
                const KernelSet before = CurrentKernelSet();
                SelectKernelSet(set);
                built.emplace_back(KernelSetName(set),
                                   BuildWith(BuildFrame, world, frame, 0x9E3779B9u));
                SelectKernelSet(before);
            }
            frameRows = FrameRows::BottomUp;
            for (const auto& [path, got] : built) {
                std::size_t differing = 0;
                for (int row = 0; row < FrameSize; ++row)
                    for (int col = 0; col < FrameSize; ++col)
                        differing += got.pixels[(FrameSize - 1 - row) * FrameSize + col] !=
                                     want.pixels[row * FrameSize + col];
                ASSERT_EQ(differing, 0u) << "N " << count << ", frame " << frame << ", " << path;
            }
        }
        EXPECT_TRUE(world.GuardsIntact());
    }
}

TEST(FastFrame, AWiderPictureHoldsTheFrameInItsRowsAndNothingElse) {
    // The frame drawn straight into a picture 1000 pixels wide, at column 300 of its row 50, on
    // every path and in both row orders, then cleared, by its list where it has one: the frame's
    // pixels land where they belong, and not one pixel of the picture around them is touched.
    constexpr std::int32_t Width = 1000, Height = 600, Left = 300, Top = 50;
    constexpr std::uint32_t Around = 0xDEADBEEFu, Ticks = 0x9E3779B9u;
    for (std::uint32_t count : {1u, 5000u, 99999u}) {
        RenderWorld world(count);
        std::uint32_t* const own = frameBuffer;
        std::vector<std::uint32_t> picture(static_cast<std::size_t>(Width) * Height);
        const auto inFrame = [](std::size_t at) {
            const auto row = static_cast<std::int32_t>(at / Width);
            const auto col = static_cast<std::int32_t>(at % Width);
            return row >= Top && row < Top + FrameSize && col >= Left && col < Left + FrameSize;
        };
        for (std::uint32_t frame : ShapeFrames()) {
            const Snapshot want = BuildWith(ReferenceBuildFrame, world, frame, Ticks);
            std::vector<std::pair<std::string, void (*)()>> paths = {
                {"scalar", ReferenceBuildFrame}};
            for (KernelSet set : AllKernelSets) {
                if (KernelSetAvailable(set)) paths.emplace_back(KernelSetName(set), nullptr);
            }
            for (FrameRows rows : {FrameRows::TopDown, FrameRows::BottomUp}) {
                for (const auto& [path, build] : paths) {
                    for (std::size_t at = 0; at < picture.size(); ++at)
                        picture[at] = inFrame(at) ? 0u : Around;
                    frameBuffer = picture.data() + Top * Width + Left;
                    frameStride = Width;
                    frameRows = rows;
                    const KernelSet before = CurrentKernelSet();
                    if (build == nullptr) {
                        for (KernelSet set : AllKernelSets)
                            if (KernelSetName(set) == path) SelectKernelSet(set);
                    }
                    SeekSchedule(frame);
                    scene.pointIndex = 0;
                    scene.fromPoint = {};
                    scene.frameTicks = Ticks;
                    TakeClearedFrame();
                    if (build != nullptr)
                        build();
                    else
                        BuildFrame();
                    SelectKernelSet(before);
                    std::size_t differing = 0, touched = 0;
                    for (int row = 0; row < FrameSize; ++row) {
                        for (int col = 0; col < FrameSize; ++col) {
                            const int wantRow =
                                rows == FrameRows::TopDown ? FrameSize - 1 - row : row;
                            differing += frameBuffer[row * Width + col] !=
                                         want.pixels[wantRow * FrameSize + col];
                        }
                    }
                    for (std::size_t at = 0; at < picture.size(); ++at)
                        touched += !inFrame(at) && picture[at] != Around;
                    ClearFrame();
                    std::size_t left = 0;
                    for (std::size_t at = 0; at < picture.size(); ++at)
                        left += inFrame(at) ? picture[at] != 0 : picture[at] != Around;
                    frameBuffer = own;
                    frameStride = FrameSize;
                    frameRows = FrameRows::BottomUp;
                    ForgetLitPixels();
                    ASSERT_EQ(differing + touched + left, 0u)
                        << "N " << count << ", frame " << frame << ", " << path << ", rows "
                        << (rows == FrameRows::TopDown ? "top-down" : "bottom-up") << ": "
                        << differing << " differ, " << touched << " touched around, " << left
                        << " not cleared";
                }
            }
        }
        EXPECT_TRUE(world.GuardsIntact());
    }
}

TEST(FastFrame, BrightnessesBeyondThirtyTwoBitsAreDropped) {
    if (!AnyKernelSet()) GTEST_SKIP() << NoKernelSet;
    // Nearer points than about 86 units overflow the brightness and are dropped; the rest wrap.
    const ShadingValues steep = {2.5e7f, -100};
    ExpectSameFrames(5000, ShapeFrames(), false, &steep);
}
