// The frame enlarged a whole number of times, each of its pixels a zoom x zoom block, written into
// a picture with rows a stride apart: the parts a new frame changes, or single pixels of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/frame_parts.h"

// Copies `part` of the frame enlarged `zoom` times, in the enlarged frame's coordinates (cut
// anywhere, a block's middle too), from a frame buffer of FramePixels words whose rows run
// bottom-up, to `target`, where the part's top-left pixel goes, each next row `stride` words on.
// At zoom 1, the part of the frame itself.
void CopyEnlarged(const std::uint32_t* frame, std::int32_t zoom, const FramePart& part,
                  std::uint32_t* target, std::ptrdiff_t stride);

// Fills the zoom x zoom block whose top-left pixel is at `target`, rows `stride` words apart, with
// `value`: one frame pixel, enlarged.
void FillBlock(std::uint32_t* target, std::ptrdiff_t stride, std::int32_t zoom,
               std::uint32_t value);
