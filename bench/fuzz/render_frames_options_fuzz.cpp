// Fuzzes render-frames' command line, its words cut from the bytes at NUL, with what
// ParseCommandLine promises.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "tools/render-frames/options.h"

namespace {

using frame_export::ExportOptions;
using frame_export::OutputFormat;

// A command line that asks for exactly `options`, every option given.
std::vector<std::string> CommandLineOf(const ExportOptions& options) {
    std::vector<std::string> words = {"render-frames", "--out", options.outPath};
    // Each numeric option becomes two words, its name and then its value in decimal, so a count of
    // 5 is written as "--count" and "5".
    const auto number = [&](const char* name, std::uint32_t value) {
        words.push_back(name);
        words.push_back(std::to_string(value));
    };
    number("--points", options.points);
    number("--frame", options.firstFrame);
    number("--ticks", options.firstTicks);
    number("--count", options.count);
    number("--tick-step", options.tickStep);
    // Left out for the other formats, where CheckRun has already required gifEvery to be 1; the
    // reread options must then come back with that same 1 without being told.
    if (options.format == OutputFormat::Gif) number("--gif-every", options.gifEvery);
    if (options.preview) words.push_back("--preview");
    return words;
}

// The format the path's last extension names, in any case.
bool FormatMatchesPath(const ExportOptions& options) {
    const std::string& path = options.outPath;
    const std::size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "a.b/frame" has no
    // extension, and no format matches it.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext;
    // Lower-cased as it is copied, so that "OUT.PNG" compares as "png".
    for (const char c : path.substr(dot + 1)) ext += static_cast<char>(std::tolower(c));
    switch (options.format) {
        case OutputFormat::Pgm: return ext == "pgm";
        case OutputFormat::Png: return ext == "png";
        case OutputFormat::Gif: return ext == "gif";
    }
    // Reached only when the format is none of the three values above, which CheckRun then reports
    // as a broken promise.
    return false;
}

// Checks the ranges and the format first, then the round trip: the accepted options are written
// out in full, parsed again and compared. An option the parser dropped, clamped or mixed up on the
// second reading shows up as a difference.
void CheckRun(const ExportOptions& options) {
    fuzz::Require(options.points >= 1 && options.points <= frame_export::MaxPoints,
                  "points in 1..MaxPoints");
    fuzz::Require(options.count >= 1 && options.count <= frame_export::MaxCount,
                  "count in 1..MaxCount");
    fuzz::Require(options.gifEvery >= 1 && options.gifEvery <= frame_export::MaxCount,
                  "gif-every in 1..MaxCount");
    fuzz::Require(options.format == OutputFormat::Gif || options.gifEvery == 1,
                  "gif-every for a GIF only");
    fuzz::Require(FormatMatchesPath(options), "the format is the one the path's extension names");

    // The list from CommandLineOf is gone after this statement; the words stay readable because
    // `again` holds its own copies.
    const fuzz::Words again(CommandLineOf(options));
    const frame_export::ParseResult reread =
        frame_export::ParseCommandLine(again.argc(), again.argv());
    fuzz::Require(reread.status == frame_export::ParseStatus::Run && reread.options == options,
                  "the options written out as a command line read back the same");
}

}  // namespace

// The bytes "--count", NUL, "5" arrive as three words, the program name first. A broken promise
// aborts inside Require, so returning 0 means that every check made for this input held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Words words("render-frames", data, size);
    const frame_export::ParseResult result =
        frame_export::ParseCommandLine(words.argc(), words.argv());
    switch (result.status) {
        case frame_export::ParseStatus::Run:
            CheckRun(result.options);
            break;
        case frame_export::ParseStatus::Error:
            fuzz::Require(fuzz::IsOneLine(result.error), "the error is one printable line");
            break;
        case frame_export::ParseStatus::Help:
            break;
    }
    return 0;
}
