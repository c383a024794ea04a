// The benchmark's plain build, written apart from the renderer, draws the renderer's frames: a
// second way to the same pixels, for every shape still and every morph.
#include <gtest/gtest.h>

#include <vector>

#include "bench/plain_build.h"
#include "render/reference.h"
#include "render/shapes.h"
#include "tests/render/render_fixture.h"

namespace {

TEST(PlainBuild, DrawsTheReferenceFrames) {
    for (const bool preview : {false, true}) {
        RenderWorld world(3001, preview);
        std::vector<std::uint32_t> plain(FramePixels);
        for (int shape = 0; shape < ShapeCount; ++shape) {
            // The middle of the shape's period, and halfway into its morph into the next one.
            for (const std::uint32_t frame : {shape * ShapePeriod + 400, shape * ShapePeriod + 896}) {
                const std::uint32_t ticks = 77777 + frame * 16;
                SeekSchedule(frame);
                world.Clear();
                scene.frameTicks = ticks;
                ReferenceBuildFrame();
                std::fill(plain.begin(), plain.end(), 0u);
                PlainBuildFrame(PlainFrameOf(frame, ticks), pointSet, 3001, plain.data());
                int differing = 0;
                for (int k = 0; k < FramePixels; ++k) differing += plain[k] != frameBuffer[k];
                EXPECT_EQ(differing, 0) << ShapeNames[shape] << " frame " << frame << (preview ? " preview" : "");
            }
        }
    }
}

}  // namespace
