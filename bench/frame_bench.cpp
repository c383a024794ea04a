// Cost of building one frame, per shape, still and morphing, at the default and the largest
// point counts, by BuildFrame (Fast, with the kernel set the processor allows; FastBaseline with
// the SSE2 set) and by the straightforward ReferenceBuildFrame (Reference) side by side. The
// counter ns_per_point divides each frame's time (clear included, as in the render loop) by its
// number of points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "render/frame.h"
#include "render/kernels.h"
#include "render/reference.h"
#include "render/scene.h"
#include "render/shapes.h"

namespace {

std::vector<PointParam> points;
std::vector<std::uint32_t> pixels(FramePixels);

void Prepare(std::uint32_t count) {
    if (points.size() == count && scene.pointCount == static_cast<std::int32_t>(count)) return;
    points.assign(count, 0);
    NPoints = count;
    pointSet = points.data();
    frameBuffer = pixels.data();
    scene = {};
    SeedPoints();
}

// Still frames sit in the middle of a shape's period; morph frames halfway into the next shape.
enum class Build { Fast, FastBaseline, Reference };

void BuildOne(benchmark::State& state, Build build, std::uint32_t frame, std::uint32_t count) {
    Prepare(count);
    const KernelSet widest = CurrentKernelSet();
    if (build == Build::FastBaseline) SelectKernelSet(KernelSet::Baseline);
    std::uint32_t ticks = 123456;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SeekSchedule(frame);
        std::fill(pixels.begin(), pixels.end(), 0u);
        scene.frameTicks = ticks;
        ticks += 16;
        if (build == Build::Reference)
            ReferenceBuildFrame();
        else
            BuildFrame();
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    SelectKernelSet(widest);
    state.counters["ns_per_point"] =
        spent.count() / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}

void Register() {
    const std::pair<Build, const char*> builds[] = {
        {Build::Fast, "Fast"}, {Build::FastBaseline, "FastBaseline"}, {Build::Reference, "Reference"}};
    for (std::uint32_t count : {5000u, 99999u}) {
        for (int k = 0; k < ShapeCount; ++k) {
            const std::string name = ShapeNames[k];
            const std::string next = ShapeNames[(k + 1) % ShapeCount];
            const std::uint32_t period = static_cast<std::uint32_t>(k) * ShapePeriod;
            for (const auto& [build, label] : builds) {
                const std::string tail = "/" + std::to_string(count) + "/" + label;
                benchmark::RegisterBenchmark(("Still/" + name + tail).c_str(), BuildOne, build,
                                             period + 400, count)
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("Morph/" + name + ">" + next + tail).c_str(), BuildOne,
                                             build, period + 896, count)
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
