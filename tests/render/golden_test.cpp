// Digests of whole frames across the cycle, built by every kernel set the processor has. Any
// change to the arithmetic of the renderer that moves a single pixel of any of them shows up
// here; faster paths must keep every one.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <string>

#include <vector>

#include "render/frame.h"
#include "render/kernels.h"
#include "render/reference.h"
#include "tests/render/render_fixture.h"

namespace {

// Prints lower-case hex without prefix or leading zeros, so callers put "0x" in front. Its own
// stream keeps std::hex from sticking to the failure message, whose pixel count must stay decimal.
std::string ToHex(std::uint64_t value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

// One row is one test. The name becomes the suffix of the test's name, so it must be unique and
// made of letters and digits only.
struct Golden {
    const char* name;
    std::uint32_t points;
    std::uint32_t frame;
    std::uint32_t ticks;
    bool preview;
    // FrameDigest of the finished frame. After an intended change of the picture, the new value is
    // the "digest now" that the failure message prints.
    std::uint64_t digest;
};

const Golden goldens[] = {
    {"CubeCross", 5000, 400, 1000, false,0x75f7214ad3df5f57ull},
    {"PulsingBall", 5000, 1024 + 400, 123456, false,0x488b5b54b9203aefull},
    {"SpiralGalaxy", 5000, 2 * 1024 + 400, 2345678, false,0xe4f75a71c6a44ddcull},
    {"Cube", 5000, 3 * 1024 + 400, 4000, false,0xa86f0a943304f477ull},
    {"DropRipple", 5000, 4 * 1024 + 400, 5000, false,0x58592a253141e41bull},
    {"TorusKnot", 5000, 5 * 1024 + 400, 6000, false,0xf0a6cb1d85254d4aull},
    {"Gyroscope", 5000, 6 * 1024 + 400, 7777777, false,0x7f4d9e71c3829b5aull},
    {"Spring", 5000, 7 * 1024 + 400, 8000, false,0x5b60a7ffc029a2bfull},
    {"Torus", 5000, 8 * 1024 + 400, 9000, false,0xa797e4064be73026ull},
    {"RingedPlanet", 5000, 9 * 1024 + 400, 10000, false,0x62ecfae71cdf3113ull},
    {"FourBalls", 5000, 10 * 1024 + 400, 11000, false,0xd0fc7c959523d3dbull},
    {"FirstFrameUnturned", 5000, 0, 0, false,0x7dc98185431f8703ull},
    {"MorphWeight1", 5000, 769, 3000, false,0x2abee5a7d0189543ull},
    {"MorphHalfBallToGalaxy", 5000, 1024 + 896, 54321, false,0x1d8a8628aad17215ull},
    {"MorphWeight255GalaxyToCube", 5000, 2 * 1024 + 1023, 99999, false,0x7c698c9bf8acb658ull},
    {"MorphGyroscopeToSpring", 5000, 6 * 1024 + 830, 3333333, false,0x9fd2cb0a0b266d96ull},
    {"MorphFourBallsToCubeCross", 5000, 10 * 1024 + 1000, 12345, false,0x86305371817a4816ull},
    {"NegativeTicks", 5000, 2 * 1024 + 100, 0x80000000u, false,0x2c10f3f8606bbd21ull},
    {"AlmostWrappedTicks", 5000, 6 * 1024 + 900, 0xFFFFFFFFu, false,0x29eaab1b852b8e01ull},
    {"LargestPositiveTicks", 5000, 1024 + 10, 0x7FFFFFFFu, false,0x2c2a078660ff2e5ull},
    {"OnePoint", 1, 4 * 1024 + 5, 777, false,0x8e221a706cc626edull},
    {"MostPoints", 99999, 5 * 1024 + 900, 424242, false,0x5447a74e58035398ull},
    {"MostPointsGalaxy", 99999, 2 * 1024 + 500, 1717171, false,0x1b88cad3bd038a9cull},
    {"PreviewTorus", 5000, 8 * 1024 + 50, 2000, true,0xcfe205d1fb49d805ull},
    {"FarFrame", 5000, 4000000000u, 987654321u, false,0x808cfba888af88fcull},
};

// How a failing case names its frame.
void PrintTo(const Golden& g, std::ostream* out) {
    *out << g.name << ": " << g.points << " points, frame " << g.frame << ", ticks " << g.ticks
         << (g.preview ? ", preview" : "");
}

class GoldenFrame : public ::testing::TestWithParam<Golden> {};

// Builds the golden frame with the kernel set chosen now and checks its digest; when it fails,
// lists the pixels that differ from the straightforward build of the same frame.
void ExpectGoldenDigest(const Golden& g, const char* builtBy) {
    // The world must exist before the seek: its constructor seeds the scene afresh, which puts the
    // schedule back to frame 0.
    RenderWorld world(g.points, g.preview);
    SeekSchedule(g.frame);
    world.Build(g.ticks);
    const std::uint64_t digest = FrameDigest(frameBuffer);
    // An entirely black frame has a digest too; this keeps such a frame from passing if its digest
    // were ever put in the table.
    EXPECT_GT(world.LitPixels(), 0u);
    if (digest == g.digest) return;

    // The second build writes into the same frameBuffer, so the pixels under test are copied out
    // first.
    const std::vector<std::uint32_t> fast(frameBuffer, frameBuffer + FramePixels);
    // Build has moved the schedule on by a frame. Without this second seek the reference would
    // show the following frame, and nearly any pixel could differ for that reason alone.
    SeekSchedule(g.frame);
    world.Clear();
    scene.frameTicks = g.ticks;
    ReferenceBuildFrame();
    // Tells two failures apart: if the reference still gives the golden digest, the kernel path
    // alone has drifted; if not, the arithmetic or the row itself has changed.
    const bool referenceKept = FrameDigest(frameBuffer) == g.digest;
    std::ostringstream differing;
    int count = 0;
    for (int k = 0; k < FramePixels; ++k) {
        if (fast[k] == frameBuffer[k]) continue;
        // Counts each differing pixel but lists just the first ten. In a frame 480 wide, k = 963
        // is column 3, row 2. std::dec comes last because the next coordinates are decimal.
        if (count++ < 10)
            differing << " (" << k % FrameSize << ", " << k / FrameSize << "): 0x" << std::hex
                      << fast[k] << " instead of 0x" << frameBuffer[k] << std::dec;
    }
    ADD_FAILURE() << g.name << " by " << builtBy << ": digest now 0x" << ToHex(digest)
                  << "; the straightforward build gives "
                  << (referenceKept ? std::string("the golden frame")
                                    : "0x" + ToHex(FrameDigest(frameBuffer)))
                  << "; " << count << " pixels (column, row from the bottom) differ between them"
                  << differing.str();
}

}  // namespace

TEST_P(GoldenFrame, DigestUnchanged) {
    const Golden& g = GetParam();
    bool anySet = false;
    for (KernelSet set : AllKernelSets) {
        if (!KernelSetAvailable(set)) continue;
        anySet = true;
        // The chosen set outlives this call, so it is put back for whatever runs next.
        // ExpectGoldenDigest reports without a fatal assertion, so a mismatch still reaches the
        // restore.
        const KernelSet before = CurrentKernelSet();
        SelectKernelSet(set);
        ExpectGoldenDigest(g, KernelSetName(set));
        SelectKernelSet(before);
    }
    // A build without kernels builds every frame by the scalar path.
    if (!anySet) ExpectGoldenDigest(g, "the scalar path");
}

INSTANTIATE_TEST_SUITE_P(Cycle, GoldenFrame, ::testing::ValuesIn(goldens),
                         [](const ::testing::TestParamInfo<Golden>& info) { return info.param.name; });
