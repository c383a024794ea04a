// The renderer as the Linux saver drives it: its set-up (point set, frame buffer, seeding,
// shading, schedule) is here and nowhere else in the program, but for the icon of its own window,
// drawn before a SaverRenderer is made.
#pragma once

#include <cstdint>

#include "render/setup.h"

// The renderer with memory of its own for one run, which holds it; one at a time, as the
// renderer's records are process-wide. Its memory goes with it.
class SaverRenderer {
  public:
    // Allocates the point set of `points` entries and the frame buffer, seeds the points with the
    // full-screen shading and puts the schedule so that the first frame built is frame
    // `firstFrame`.
    SaverRenderer(std::uint32_t points, std::uint32_t firstFrame);
    SaverRenderer(const SaverRenderer&) = delete;
    SaverRenderer& operator=(const SaverRenderer&) = delete;

    // Puts the schedule so that the next frame built is frame `frame`.
    void Seek(std::uint32_t frame);

    // The full-screen shading, or the preview's, where every point is white; for the frames built
    // from now on.
    void UseShading(bool preview);

    // Where the frames built from now on are drawn: into `pixels` (FramePixels words, rows
    // top-down), or into the renderer's own frame buffer (rows bottom-up) when that is null. A new
    // place is cleared whole before its first frame.
    void DrawFramesInto(std::uint32_t* pixels);

    // Draws the next frame straight into a picture whose rows run top-down, `stride` pixels apart,
    // `topLeft` the frame's first pixel there, which the caller has made black in the frame's
    // part: up to ListedPointLimit points, the pixels it lights are listed as indices from topLeft
    // (row * stride + column), and the caller keeps that part black where they were before it has
    // another frame drawn there.
    void DrawNextFrameInto(std::uint32_t* topLeft, std::int32_t stride);

    // Clears the frame buffer and builds the next frame at the given millisecond tick count.
    // Returns the frame: FramePixels words of 0x00RRGGBB grey.
    const std::uint32_t* BuildNextFrame(std::uint32_t ticks);

  private:
    RenderBuffers buffers_;
    std::uint32_t* ownFrame_;  // the frame buffer of its own, where no picture is drawn into
};
