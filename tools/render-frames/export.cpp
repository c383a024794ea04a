// The run of render-frames: FrameRenderer, the export of the rendered frames into the file the
// options name, and the program's top level with its messages and exit statuses.
#include "tools/render-frames/export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/frame.h"
#include "tools/render-frames/image_writers.h"
#include "tools/render-frames/output_file.h"

namespace frame_export {

FrameRenderer::FrameRenderer(std::uint32_t points, std::uint32_t firstFrame,
                             std::uint32_t firstTicks, std::uint32_t tickStep, bool preview)
    : buffers_(points, preview ? Shading::Preview : Shading::FullScreen),
      nextTicks_(firstTicks),
      tickStep_(tickStep) {
    SeekSchedule(firstFrame);
}

const std::uint32_t* FrameRenderer::Next() {
    ClearFrame();
    scene.frameTicks = nextTicks_;
    BuildFrame();
    nextTicks_ += tickStep_;  // wraps like the system tick count
    return frameBuffer;
}

namespace {

// After a writer failed: a failed write is told by the system's reason, whichever library made
// it; anything else keeps the writer's own message.
bool WriterFailed(const OutputFile& out, std::string& error) {
    if (out.WriteFailed()) error = out.WriteError();
    return false;
}

}  // namespace

bool Export(const ExportOptions& options, std::string& error) {
    OutputFile out;
    if (!out.Open(options.outPath, error)) return false;
    FrameRenderer renderer(options.points, options.firstFrame, options.firstTicks, options.tickStep,
                           options.preview);

    if (options.format == OutputFormat::Gif) {
        GifStream gif;
        if (!gif.Open(out, GifDelayCentiseconds(options.tickStep, options.gifEvery), error)) {
            return WriterFailed(out, error);
        }
        // Every frame is built, kept or not, so that a run of K frames costs what K frames of the
        // saver cost.
        for (std::uint32_t i = 0; i < options.count; ++i) {
            const std::uint32_t* frame = renderer.Next();
            if (i % options.gifEvery == 0 && !gif.PutFrame(frame, error)) {
                return WriterFailed(out, error);
            }
        }
        if (!gif.Close(error)) return WriterFailed(out, error);
    } else {
        for (std::uint32_t i = 1; i < options.count; ++i) renderer.Next();
        const std::uint32_t* frame = renderer.Next();
        std::vector<std::uint8_t> grey(FramePixels);
        FrameToGrey(frame, grey.data());
        if (options.format == OutputFormat::Pgm) {
            if (!WritePgm(out, grey.data())) return WriterFailed(out, error);
        } else {
            PngFailure failure{};
            if (!WritePng(out, grey.data(), failure)) {
                error = "PNG: " + std::string(failure.message);
                return WriterFailed(out, error);
            }
        }
    }
    return out.Commit(error);
}

int RunRenderFrames(int argc, const char* const argv[]) {
    SetUpSignals();
    const ParseResult parsed = ParseCommandLine(argc, argv);
    std::string error = parsed.error;
    if (parsed.status == ParseStatus::Help) {
        // Help that cannot be written is a failed write like any other.
        const std::string usage = UsageText();
        int cause = 0;
        if (std::fwrite(usage.data(), 1, usage.size(), stdout) != usage.size()) cause = errno;
        if (std::fflush(stdout) != 0 && cause == 0) cause = errno;
        if (std::ferror(stdout) && cause == 0) cause = EIO;
        if (cause == 0) return 0;
        error = std::string("cannot write the help text: ") + std::strerror(cause);
    } else if (parsed.status == ParseStatus::Run && Export(parsed.options, error)) {
        return 0;
    }
    std::fprintf(stderr, "render-frames: %s\n", error.c_str());
    return 2;
}

}  // namespace frame_export
