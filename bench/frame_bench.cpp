// Cost of building one frame, per shape, still and morphing, at the default and the largest
// point counts, by BuildFrame with each kernel set the processor has (Baseline, Avx2, Avx512; the
// widest is what BuildFrame picks by itself) and by the straightforward ReferenceBuildFrame
// (Reference), side by side. The counter ns_per_point divides each frame's time (clear included,
// as in the render loop) by its number of points; the time is the thread's CPU time, which other
// work on a shared machine disturbs less than the wall clock. SideBySide/... alternates the widest
// set and the reference and reports the speed-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/frame.h"
#include "render/kernels.h"
#include "render/reference.h"
#include "render/scene.h"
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

void ClearFrame() {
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

// The same frame built by turns with the widest kernel set and by the reference build, each timed
// on its own, so that a change in the load of a shared machine falls on both alike: the counters
// give both costs per point and their ratio. Each turn first builds one frame untimed, so that the
// timed one finds the caches as a render loop leaves them for its next frame, not as the other
// build left them.
void BuildSideBySide(benchmark::State& state, std::uint32_t frame, std::uint32_t count) {
    Prepare(count);
    std::uint32_t ticks = 123456;
    double spent[2] = {0, 0};
    for (auto _ : state) {
        for (int reference = 0; reference < 2; ++reference) {
            for (int timed = 0; timed < 2; ++timed) {
                SeekSchedule(frame);
                scene.frameTicks = ticks;
                const double start = ThreadNanoseconds();
                ClearFrame();
                if (reference)
                    ReferenceBuildFrame();
                else
                    BuildFrame();
                if (timed) spent[reference] += ThreadNanoseconds() - start;
                benchmark::DoNotOptimize(frameBuffer);
                benchmark::ClobberMemory();
            }
        }
        ticks += 16;
    }
    const double points = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["fast_ns_per_point"] = spent[0] / points;
    state.counters["reference_ns_per_point"] = spent[1] / points;
    state.counters["speedup"] = spent[1] / spent[0];
}

void Register() {
    std::vector<std::pair<Build, std::string>> builds;
    for (KernelSet set : AllKernelSets)
        if (KernelSetAvailable(set)) builds.push_back({{false, set}, KernelSetName(set)});
    builds.push_back({{true, KernelSet::Baseline}, "Reference"});
    for (std::uint32_t count : {5000u, 99999u}) {
        for (int k = 0; k < ShapeCount; ++k) {
            const std::string name = ShapeNames[k];
            const std::string next = ShapeNames[(k + 1) % ShapeCount];
            const std::uint32_t period = static_cast<std::uint32_t>(k) * ShapePeriod;
            // Still frames sit in the middle of a shape's period; morph frames halfway into the
            // next shape.
            const std::string pair = name + ">" + next;
            benchmark::RegisterBenchmark(
                ("SideBySide/Still/" + name + "/" + std::to_string(count)).c_str(), BuildSideBySide,
                period + 400, count)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("SideBySide/Morph/" + pair + "/" + std::to_string(count)).c_str(), BuildSideBySide,
                period + 896, count)
                ->Unit(benchmark::kMillisecond);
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
