// The parts of the frame that a new frame changes, band by band of rows, so that a front end sends
// only those: what is copied then follows the cloud's outline rather than filling its bounding
// box. At the defaults, bands of 32 rows cover 38% of the frame where one box covers 53%.
#pragma once

#include <cstdint>

#include "common/screen_layout.h"
#include "render/scene.h"

// A part of the frame, in its rows from the top: left, top, right and bottom, the last two
// exclusive. Empty (left >= right) when it holds nothing.
struct FramePart {
    int left = FrameSize, top = FrameSize, right = 0, bottom = 0;
    bool operator==(const FramePart&) const = default;
};

inline constexpr int BandRows = 32;
inline constexpr int Bands = FrameSize / BandRows;

// A part for each band of rows; a band's part lies within the band.
struct FrameParts {
    FramePart band[Bands];
};

// The whole frame as one part.
inline constexpr FrameParts WholeFrame = {{{0, 0, FrameSize, FrameSize}}};

// In each band, the smallest part that holds the pixels of it there, given as indices into a
// frame buffer whose rows run as `rows` says.
FrameParts PartsHolding(const std::uint32_t* pixels, std::int32_t count, FrameRows rows);

// Band by band, the smallest part that holds both.
FrameParts Union(const FrameParts& a, const FrameParts& b);

// The part enlarged `zoom` times: in the coordinates of the frame with each pixel a zoom x zoom
// block.
FramePart Enlarged(const FramePart& part, std::int32_t zoom);

// What a monitor's copy of the frame shows of the part, in the coordinates of the frame enlarged
// as the copy enlarges it (the frame's own at zoom 1); empty when it shows none of it.
FramePart ShownOn(const FrameBlit& blit, const FramePart& part);

// A piece of the frame that a monitor's copy shows: the part of the enlarged frame, not empty
// (its size is the piece's size in the window), and where its top-left corner lands in the window
// (or buffer) the copy is in.
struct ShownPart {
    FramePart part;
    std::int32_t x, y;
};

// Every piece of the parts that the copies show, copy by copy and band by band, the empty ones
// left out, written into `out`, which has room for blitCount x Bands; returns how many. What a
// front end sends, or tells the compositor it changed, when the frame changes in those parts.
int PartsShown(const FrameBlit* blits, int blitCount, const FrameParts& parts, ShownPart* out);
