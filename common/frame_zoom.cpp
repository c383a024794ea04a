// The frame's parts and pixels enlarged into a picture.
#include "common/frame_zoom.h"

#include <algorithm>
#include <cstring>

#include "render/scene.h"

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
            continue;
        }
        // Block by block along the row, the first and last cut to the part.
        std::uint32_t* out = target;
        for (std::int32_t col = part.left; col < part.right;) {
            const std::int32_t end = std::min(part.right, (col / zoom + 1) * zoom);
            out = std::fill_n(out, end - col, source[col / zoom]);
            col = end;
        }
    }
}

void FillBlock(std::uint32_t* target, std::ptrdiff_t stride, std::int32_t zoom,
               std::uint32_t value) {
    for (std::int32_t row = 0; row < zoom; ++row, target += stride)
        std::fill_n(target, zoom, value);
}
