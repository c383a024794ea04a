// Cost of copying the frame enlarged into a picture with a stride (CopyEnlarged), as a front end
// copies it at each zoom: the whole frame, and one band's part of the size a cloud at the
// defaults changes (300 of 480 columns, 32 rows), at zoom 1 to 4. The counter ns_per_pixel divides
// each copy's time by the picture's pixels it writes, so that a copy whose cost follows what it
// writes shows the same figure at every zoom; at zoom 1 the copy is a memcpy a row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/frame_zoom.h"
#include "render/scene.h"

namespace {

void Copy(benchmark::State& state, std::int32_t zoom, FramePart part) {
    std::vector<std::uint32_t> frame(FramePixels);
    for (std::uint32_t k = 0; k < FramePixels; ++k) frame[k] = (k * 2654435761u) >> 24;
    const FramePart enlarged = Enlarged(part, zoom);
    const std::int32_t stride = FrameSize * zoom;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(stride) * stride);
    std::uint32_t* target = picture.data() + enlarged.top * stride + enlarged.left;
    for (auto _ : state) {
        CopyEnlarged(frame.data(), zoom, enlarged, target, stride);
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    const double pixels = double(enlarged.right - enlarged.left) * (enlarged.bottom - enlarged.top);
    state.counters["ns_per_pixel"] = benchmark::Counter(
        pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register() {
    const std::pair<const char*, FramePart> parts[] = {
        {"WholeFrame", {0, 0, FrameSize, FrameSize}},
        {"Band", {90, 224, 390, 256}},
    };
    for (const auto& [name, part] : parts) {
        for (std::int32_t zoom = 1; zoom <= 4; ++zoom) {
            benchmark::RegisterBenchmark(
                (std::string(name) + "/zoom:" + std::to_string(zoom)).c_str(), Copy, zoom, part)
                ->Unit(benchmark::kMicrosecond);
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
