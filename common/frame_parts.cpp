// The parts of the frame that a new frame changes, band by band of rows.
#include "common/frame_parts.h"

#include <algorithm>

FrameParts PartsHolding(const std::uint32_t* pixels, std::int32_t count, FrameRows rows) {
    FrameParts parts;
    for (std::int32_t k = 0; k < count; ++k) {
        const int col = static_cast<int>(pixels[k] % FrameSize);
        const int bufferRow = static_cast<int>(pixels[k] / FrameSize);
        const int row = rows == FrameRows::TopDown ? bufferRow : FrameSize - 1 - bufferRow;
        FramePart& part = parts.band[row / BandRows];
        part.left = std::min(part.left, col);
        part.right = std::max(part.right, col + 1);
        part.top = std::min(part.top, row);
        part.bottom = std::max(part.bottom, row + 1);
    }
    return parts;
}

FrameParts Union(const FrameParts& a, const FrameParts& b) {
    FrameParts both;
    for (int k = 0; k < Bands; ++k) {
        const FramePart &p = a.band[k], &q = b.band[k];
        both.band[k] = {std::min(p.left, q.left), std::min(p.top, q.top),
                        std::max(p.right, q.right), std::max(p.bottom, q.bottom)};
    }
    return both;
}

FramePart ShownOn(const FrameBlit& blit, const FramePart& part) {
    return {std::max(part.left, blit.frameX), std::max(part.top, blit.frameY),
            std::min(part.right, blit.frameX + blit.width),
            std::min(part.bottom, blit.frameY + blit.height)};
}
