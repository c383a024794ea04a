// The command line of render-frames: the options of a run, how they are read from argv, and the
// --help text.
#pragma once

#include <cstdint>
#include <string>

#include "common/saver_settings.h"
#include "render/scene.h"
#include "render/schedule.h"

namespace frame_export {

// As many points as the renderer is ever given, the saver's own limit.
inline constexpr std::uint32_t MaxPoints = MaxPointCount;
// Ten whole cycles of the shape schedule: long enough for any picture of the saver, short enough
// that a mistyped count does not keep the machine busy for hours.
inline constexpr std::uint32_t MaxCount = 10 * CycleFrames;

// The kind of file written, told by the extension of the --out path.
enum class OutputFormat { Pgm, Png, Gif };

// What a run renders and where it writes it, one member per option; each default is the option's.
struct ExportOptions {
    std::uint32_t points = DefaultSaverPoints;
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

// Run: the options are complete and valid. Help: --help or -h was given. Error: the command line
// is wrong.
enum class ParseStatus { Run, Help, Error };

// What ParseCommandLine found: the options when status is Run, their format set from the --out
// path; the reason when it is Error.
struct ParseResult {
    ParseStatus status = ParseStatus::Error;
    ExportOptions options;
    std::string error;  // one line without a newline, set when status is Error
};

// Reads argv[1..argc-1]. Options may be given once each; the first problem found is reported.
ParseResult ParseCommandLine(int argc, const char* const argv[]);

// The --help text, ending in a newline.
std::string UsageText();

}  // namespace frame_export
