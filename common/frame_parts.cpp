// The parts of the frame that a new frame changes, band by band of rows.
#include "common/frame_parts.h"

#include <algorithm>
#include <iterator>

// Reduces a list of pixel indices to one bounding rectangle per band of rows, then works out where
// those rectangles show through a set of blits. PartsHolding builds the bands, Union merges two
// sets of them, and PartsShown enlarges and clips each band through ShownOn. Right and bottom
// edges are exclusive, so left >= right or top >= bottom means empty.
FrameParts PartsHolding(const std::uint32_t* pixels, std::int32_t count, FrameRows rows) {
    // Each buffer row's leftmost and rightmost pixel first, then the bands from those: consecutive
    // pixels rarely share a row, so no pixel waits for the one before it.
    std::uint16_t left[FrameSize], right[FrameSize];
    std::fill(std::begin(left), std::end(left), FrameSize);
    std::fill(std::begin(right), std::end(right), 0);
    for (std::int32_t k = 0; k < count; ++k) {
        // Each index must be below FrameSize * FrameSize: row goes into the arrays unchecked.
        const std::uint32_t row = pixels[k] / FrameSize;
        const auto col = static_cast<std::uint16_t>(pixels[k] - row * FrameSize);
        left[row] = std::min(left[row], col);
        right[row] = std::max(right[row], static_cast<std::uint16_t>(col + 1));
    }
    FrameParts parts;
    for (int bufferRow = 0; bufferRow < FrameSize; ++bufferRow) {
        // A row without pixels still has left = FrameSize and right = 0.
        if (left[bufferRow] >= right[bufferRow]) continue;
        const int row = rows == FrameRows::TopDown ? bufferRow : FrameSize - 1 - bufferRow;
        FramePart& part = parts.band[row / BandRows];
        part.left = std::min<int>(part.left, left[bufferRow]);
        part.right = std::max<int>(part.right, right[bufferRow]);
        part.top = std::min(part.top, row);
        part.bottom = std::max(part.bottom, row + 1);
    }
    return parts;
}

FrameParts Union(const FrameParts& a, const FrameParts& b) {
    FrameParts both;
    for (int k = 0; k < Bands; ++k) {
        const FramePart &p = a.band[k], &q = b.band[k];
        // The bounding box also covers any gap between the two parts.
        both.band[k] = {std::min(p.left, q.left), std::min(p.top, q.top),
                        std::max(p.right, q.right), std::max(p.bottom, q.bottom)};
    }
    return both;
}

FramePart Enlarged(const FramePart& part, std::int32_t zoom) {
    return {part.left * zoom, part.top * zoom, part.right * zoom, part.bottom * zoom};
}

FramePart ShownOn(const FrameBlit& blit, const FramePart& part) {
    const FramePart p = Enlarged(part, blit.zoom);
    return {std::max(p.left, blit.frameX), std::max(p.top, blit.frameY),
            std::min(p.right, blit.frameX + blit.width),
            std::min(p.bottom, blit.frameY + blit.height)};
}

// Needs room in out for blitCount * Bands entries, since each blit can show every band.
int PartsShown(const FrameBlit* blits, int blitCount, const FrameParts& parts, ShownPart* out) {
    int count = 0;
    for (int k = 0; k < blitCount; ++k) {
        const FrameBlit& b = blits[k];
        for (const FramePart& band : parts.band) {
            const FramePart p = ShownOn(b, band);
            if (p.left >= p.right || p.top >= p.bottom) continue;
            // With zoom 2, columns 90 to 390 become 180 to 780; frameX 200 and width 400 clip them
            // to 200 to 600, drawn from b.x.
            out[count++] = {p, b.x + p.left - b.frameX, b.y + p.top - b.frameY};
        }
    }
    return count;
}
