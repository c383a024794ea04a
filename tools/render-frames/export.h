// The run of render-frames: the renderer driven frame by frame, the export of the frames the
// options ask for, and the program as a whole.
#pragma once

#include <cstdint>
#include <string>

#include "render/setup.h"
#include "tools/render-frames/options.h"

namespace frame_export {

// Renders consecutive frames with the renderer's process-wide scene, seeded as the saver seeds
// and put at the options' first frame. Buffers are allocated once, here. Only one FrameRenderer
// may be in use at a time, since the renderer's state is process-wide.
class FrameRenderer {
  public:
    FrameRenderer(std::uint32_t points, std::uint32_t firstFrame, std::uint32_t firstTicks,
                  std::uint32_t tickStep, bool preview);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Builds the next frame and returns its pixels: FramePixels words, rows bottom-up.
    const std::uint32_t* Next();

  private:
    RenderBuffers buffers_;
    std::uint32_t nextTicks_;
    std::uint32_t tickStep_;
};

// Renders what the options ask for and writes it to options.outPath, which is checked before
// anything is rendered. Symbolic links are written through and stay links, except another user's
// in a sticky world-writable directory, which is refused. A regular file, or a new one, is
// written through a temporary file beside it, renamed over it only when complete and given the
// permission bits of the file it replaces; a device or FIFO is written directly. On failure
// returns false with a one-line message in `error`, and no file is left behind.
bool Export(const ExportOptions& options, std::string& error);

// The whole program: set up signals (one that ends the run removes its temporary file first; a
// file-size limit makes the write fail instead), parse, export or print the help, report.
// Returns the exit status (0 done or help, 2 failure, a failed write of the help included).
int RunRenderFrames(int argc, const char* const argv[]);

}  // namespace frame_export
