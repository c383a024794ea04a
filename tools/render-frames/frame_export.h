// The frame exporter behind render-frames: its options and command line, the renderer it drives,
// and the files it writes.
#pragma once

// The workings of render-frames: reads the command line into ExportOptions, renders the frames
// the options ask for with the portable renderer, and writes them as PGM, PNG or animated GIF.

#include <cstdint>
#include <string>
#include <vector>

#include "render/scene.h"
#include "render/setup.h"

namespace frame_export {

// As many points as the renderer is ever given, the saver's own limit.
inline constexpr std::uint32_t MaxPoints = MaxPointCount;
// Ten whole cycles of the shape schedule: long enough for any picture of the saver, short enough
// that a mistyped count does not keep the machine busy for hours.
inline constexpr std::uint32_t MaxCount = 112640;

enum class OutputFormat { Pgm, Png, Gif };

struct ExportOptions {
    std::uint32_t points = 5000;
    std::uint32_t firstFrame = 0;
    std::uint32_t firstTicks = 0;
    std::uint32_t count = 1;
    std::uint32_t tickStep = 16;
    std::uint32_t gifEvery = 1;  // keep frames 0, n, 2n, ... of the run in the GIF
    bool preview = false;
    std::string outPath;
    OutputFormat format = OutputFormat::Pgm;

    bool operator==(const ExportOptions&) const = default;
};

enum class ParseStatus { Run, Help, Error };

struct ParseResult {
    ParseStatus status = ParseStatus::Error;
    ExportOptions options;
    std::string error;  // one line without a newline, set when status is Error
};

// Reads argv[1..argc-1]. Options may be given once each; the first problem found is reported.
ParseResult ParseCommandLine(int argc, const char* const argv[]);

// The --help text, ending in a newline.
std::string UsageText();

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

// Turns a frame (rows bottom-up, brightness in the low byte) into FramePixels grey bytes with the
// picture's top row first.
void FrameToGrey(const std::uint32_t* frame, std::uint8_t* grey);

// GIF frame delay in centiseconds for frames that are `frames` renderer frames of `tickStep`
// milliseconds apart: rounded to the nearest, at least 2 (viewers slow down anything faster), at
// most the format's 65535.
std::uint16_t GifDelayCentiseconds(std::uint32_t tickStep, std::uint32_t frames);

// Renders what the options ask for and writes it to options.outPath, which is checked before
// anything is rendered. Symbolic links are written through and stay links. A regular file, or a
// new one, is written through a temporary file beside it, renamed over it only when complete and
// given the permission bits of the file it replaces; a device or FIFO is written directly. On
// failure returns false with a one-line message in `error`, and no file is left behind.
bool Export(const ExportOptions& options, std::string& error);

// The whole program: set up signals (one that ends the run removes its temporary file first; a
// file-size limit makes the write fail instead), parse, export or print the help, report.
// Returns the exit status (0 done or help, 2 failure, a failed write of the help included).
int RunRenderFrames(int argc, const char* const argv[]);

}  // namespace frame_export
