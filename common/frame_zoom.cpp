// The frame's parts and pixels enlarged into a picture.
#include "common/frame_zoom.h"

#include <algorithm>
#include <cstring>

#include "render/scene.h"

namespace {

// The frame's columns `first` to `last` (exclusive) of one row, each written `Zoom` times.
template <std::int32_t Zoom>
std::uint32_t* RepeatColumns(const std::uint32_t* source, std::int32_t first, std::int32_t last,
                             std::uint32_t* out) {
    for (std::int32_t col = first; col < last; ++col) {
        const std::uint32_t value = source[col];
        for (std::int32_t k = 0; k < Zoom; ++k) *out++ = value;
    }
    return out;
}

std::uint32_t* RepeatColumns(const std::uint32_t* source, std::int32_t first, std::int32_t last,
                             std::int32_t zoom, std::uint32_t* out) {
    // The zooms of most high-density desktops, 2 to 4, as loops the compiler unrolls; larger ones
    // block by block.
    switch (zoom) {
        case 2:
            return RepeatColumns<2>(source, first, last, out);
        case 3:
            return RepeatColumns<3>(source, first, last, out);
        case 4:
            return RepeatColumns<4>(source, first, last, out);
        default:
            for (std::int32_t col = first; col < last; ++col)
                out = std::fill_n(out, zoom, source[col]);
            return out;
    }
}

// One row of the enlarged frame from `left` to `right`, from the frame's row at `source`.
void EnlargeRow(const std::uint32_t* source, std::int32_t zoom, std::int32_t left,
                std::int32_t right, std::uint32_t* out) {
    // The blocks cut by the part's edges, if any, and the whole ones between them.
    const std::int32_t firstWhole = (left + zoom - 1) / zoom, endWhole = right / zoom;
    if (firstWhole > endWhole) {
        std::fill_n(out, right - left, source[left / zoom]);
        return;
    }
    if (left < firstWhole * zoom)
        out = std::fill_n(out, firstWhole * zoom - left, source[left / zoom]);
    out = RepeatColumns(source, firstWhole, endWhole, zoom, out);
    if (endWhole * zoom < right) std::fill_n(out, right - endWhole * zoom, source[endWhole]);
}

}  // namespace

void CopyEnlarged(const std::uint32_t* frame, std::int32_t zoom, const FramePart& part,
                  std::uint32_t* target, std::ptrdiff_t stride) {
    if (part.left >= part.right) return;
    const auto width = static_cast<std::size_t>(part.right - part.left);
    for (std::int32_t row = part.top; row < part.bottom; ++row, target += stride) {
        // A row within the block of the one above it repeats that one.
        if (row > part.top && row % zoom != 0) {
            std::memcpy(target, target - stride, width * sizeof *target);
            continue;
        }
        const std::uint32_t* source = frame + (FrameSize - 1 - row / zoom) * FrameSize;
        if (zoom == 1) {
            std::memcpy(target, source + part.left, width * sizeof *target);
        } else {
            EnlargeRow(source, zoom, part.left, part.right, target);
        }
    }
}

void FillBlock(std::uint32_t* target, std::ptrdiff_t stride, std::int32_t zoom,
               std::uint32_t value) {
    for (std::int32_t row = 0; row < zoom; ++row, target += stride)
        std::fill_n(target, zoom, value);
}
