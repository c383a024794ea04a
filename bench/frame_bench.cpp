// Cost of building one frame, per shape, still and morphing, at the default and the largest
// point counts, by BuildFrame with each kernel set the processor has (Baseline, Avx2, Avx512; the
// widest is what BuildFrame picks by itself) and by the straightforward ReferenceBuildFrame
// (Reference). The counter ns_per_point divides each frame's time (clear included: ClearFrame as
// in the render loop for BuildFrame, the whole frame for the others) by its number of points; the
// time is the thread's CPU time, which other work on a shared machine disturbs less than the wall
// clock.
//
// SideBySide/<set>/... builds the same frame by turns with that kernel set and with two
// baselines, and reports all three and the ratios: Plain, the frame written straight from the
// formulas with the C library's sines and cosines (bench/plain_build.h); and Floor, what no build
// can beat: clearing the frame, reading every point, and the read-compare-write of every point's
// pixel at the places a real frame of that shape puts them (found before timing), with no other
// arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/saver_settings.h"
#include "render/frame.h"
#include "render/kernels.h"
#include "render/reference.h"
#include "render/scene.h"
#include "bench/plain_build.h"
#include "render/setup.h"
#include "render/shapes.h"

namespace {

// The renderer set up for the count benchmarked last.
std::unique_ptr<RenderBuffers> buffers;

double ThreadNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

void Prepare(std::uint32_t count) {
    if (buffers && NPoints == count) return;
    buffers.reset();
    buffers = std::make_unique<RenderBuffers>(count, Shading::FullScreen);
}

// The whole frame zeroed, as the baselines clear it.
void ZeroFrame() {
    std::fill(frameBuffer, frameBuffer + FramePixels, 0u);
}

// A kernel set, or none for the reference build.
struct Build {
    bool reference;
    KernelSet set;
};

void BuildOne(benchmark::State& state, Build build, std::uint32_t frame, std::uint32_t count) {
    Prepare(count);
    const KernelSet widest = CurrentKernelSet();
    SelectKernelSet(build.set);
    std::uint32_t ticks = 123456;
    const double start = ThreadNanoseconds();
    for (auto _ : state) {
        SeekSchedule(frame);
        // The fast build clears as a render loop does, the reference build the whole frame.
        if (build.reference)
            ZeroFrame();
        else
            ClearFrame();
        scene.frameTicks = ticks;
        ticks += 16;
        if (build.reference)
            ReferenceBuildFrame();
        else
            BuildFrame();
        benchmark::DoNotOptimize(frameBuffer);
        benchmark::ClobberMemory();
    }
    const double spent = ThreadNanoseconds() - start;
    SelectKernelSet(widest);
    state.counters["ns_per_point"] =
        spent / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}

// Where each point of a frame lands and what it brings, for the floor, found before timing.
std::vector<std::uint32_t> floorWhere, floorWhat;

// The floor's frame: the clear, every point read, and every point's pixel kept at the brighter of
// what it holds and what the point brings.
void FloorFrame(std::uint32_t count) {
    ZeroFrame();
    std::uint32_t read = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        read ^= pointSet[k];
        std::uint32_t& pixel = frameBuffer[floorWhere[k]];
        const std::uint32_t value = floorWhat[k];
        pixel = value >= pixel ? value : pixel;
    }
    benchmark::DoNotOptimize(read);
}

// The same frame built by turns with one kernel set, the plain build and the floor, each timed on
// its own, so that a change in the load of a shared machine falls on all alike. Each turn first
// builds one frame untimed, so that the timed one finds the caches as a render loop leaves them
// for its next frame, not as the other build left them.
void BuildSideBySide(benchmark::State& state, KernelSet set, std::uint32_t frame, std::uint32_t count) {
    Prepare(count);
    const KernelSet widest = CurrentKernelSet();
    SelectKernelSet(set);
    std::uint32_t ticks = 123456;
    floorWhere.assign(count, 0);
    floorWhat.assign(count, 0);
    PlainPlacements(PlainFrameOf(frame, ticks), pointSet, count, floorWhere.data(), floorWhat.data());
    enum { Fast, Plain, Floor, Builds };
    double spent[Builds] = {};
    for (auto _ : state) {
        const PlainFrame plain = PlainFrameOf(frame, ticks);
        for (int build = Fast; build < Builds; ++build) {
            for (int timed = 0; timed < 2; ++timed) {
                SeekSchedule(frame);
                scene.frameTicks = ticks;
                const double start = ThreadNanoseconds();
                if (build == Floor) {
                    FloorFrame(count);
                } else if (build == Plain) {
                    ZeroFrame();
                    PlainBuildFrame(plain, pointSet, count, frameBuffer);
                } else {
                    // Cleared as a render loop clears after its last frame: the untimed turn
                    // zeroes what the baselines left, the timed one what that frame lit.
                    ClearFrame();
                    BuildFrame();
                }
                if (build != Fast) ForgetLitPixels();
                if (timed) spent[build] += ThreadNanoseconds() - start;
                benchmark::DoNotOptimize(frameBuffer);
                benchmark::ClobberMemory();
            }
        }
        ticks += 16;
    }
    SelectKernelSet(widest);
    const double total = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["fast_ns_per_point"] = spent[Fast] / total;
    state.counters["plain_ns_per_point"] = spent[Plain] / total;
    state.counters["floor_ns_per_point"] = spent[Floor] / total;
    state.counters["vs_plain"] = spent[Plain] / spent[Fast];
    state.counters["vs_floor"] = spent[Fast] / spent[Floor];
}

void Register() {
    std::vector<std::pair<Build, std::string>> builds;
    for (KernelSet set : AllKernelSets)
        if (KernelSetAvailable(set)) builds.push_back({{false, set}, KernelSetName(set)});
    builds.push_back({{true, KernelSet::Baseline}, "Reference"});
    for (std::uint32_t count : {DefaultSaverPoints, MaxSaverPoints}) {
        for (int k = 0; k < ShapeCount; ++k) {
            const std::string name = ShapeNames[k];
            const std::string next = ShapeNames[(k + 1) % ShapeCount];
            const std::uint32_t period = static_cast<std::uint32_t>(k) * ShapePeriod;
            // Still frames sit in the middle of a shape's period; morph frames halfway into the
            // next shape.
            const std::string pair = name + ">" + next;
            for (KernelSet set : AllKernelSets) {
                if (!KernelSetAvailable(set)) continue;
                const std::string head = std::string("SideBySide/") + KernelSetName(set);
                const std::string tail = "/" + std::to_string(count);
                benchmark::RegisterBenchmark((head + "/Still/" + name + tail).c_str(),
                                             BuildSideBySide, set, period + 400, count)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark((head + "/Morph/" + pair + tail).c_str(),
                                             BuildSideBySide, set, period + 896, count)
                    ->Unit(benchmark::kMillisecond);
            }
            for (const auto& [build, label] : builds) {
                const std::string tail = "/" + std::to_string(count) + "/" + label;
                benchmark::RegisterBenchmark(("Still/" + name + tail).c_str(), BuildOne, build,
                                             period + 400, count)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("Morph/" + name + ">" + next + tail).c_str(),
                                             BuildOne, build, period + 896, count)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
