// The files render-frames writes: a frame turned into grey bytes, a PGM or PNG file of one frame,
// and an animated GIF streamed frame by frame, all written into an OutputFile.
#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/scene.h"
#include "tools/render-frames/output_file.h"

namespace frame_export {

// Turns a frame (rows bottom-up, brightness in the low byte) into FramePixels grey bytes with the
// picture's top row first.
void FrameToGrey(const std::uint32_t* frame, std::uint8_t* grey);

// GIF frame delay in centiseconds for frames that are `frames` renderer frames of `tickStep`
// milliseconds apart: rounded to the nearest, at least 2 (viewers slow down anything faster), at
// most the format's 65535.
std::uint16_t GifDelayCentiseconds(std::uint32_t tickStep, std::uint32_t frames);

// Writes FramePixels grey bytes, top row first, as a binary (P5) PGM file of FrameSize x
// FrameSize. False when a write fails, its reason kept by `out`.
bool WritePgm(OutputFile& out, const std::uint8_t* grey);

// Why WritePng failed: libpng's message, or "out of memory".
struct PngFailure {
    char message[256];
};

// Writes FramePixels grey bytes, top row first, as an 8-bit grey PNG file of FrameSize x
// FrameSize. On failure returns false with libpng's reason in `failure` ("write failed" when a
// write failed, its reason kept by `out`).
bool WritePng(OutputFile& out, const std::uint8_t* grey, PngFailure& failure);

// Streams an animated GIF: a 256-level grey palette, an endless loop, and each kept frame put
// out as soon as it is rendered, so memory does not grow with the number of frames. Open, PutFrame
// and Close return false on failure with a one-line message in `error`; when a write failed,
// `out` keeps the system's reason.
class GifStream {
  public:
    GifStream() = default;
    // Ends a GIF opened and not closed, ignoring any failure.
    ~GifStream();
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    // Starts the GIF in `out`: its screen, palette and loop, every frame to be shown for `delay`
    // centiseconds.
    bool Open(OutputFile& out, std::uint16_t delay, std::string& error);

    // Puts out a frame (rows bottom-up, brightness in the low byte) as the GIF's next picture.
    bool PutFrame(const std::uint32_t* frame, std::string& error);

    // Ends the GIF, once after a successful Open.
    bool Close(std::string& error);

  private:
    // Puts "GIF: " and giflib's message for `code` in `error`, and returns false.
    static bool Failed(int code, std::string& error);

    GifFileType* gif_ = nullptr;
    GifByteType controlBytes_[4] = {};
    std::size_t controlLength_ = 0;
    GifPixelType line_[FrameSize] = {};
};

}  // namespace frame_export
