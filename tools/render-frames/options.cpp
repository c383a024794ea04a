// The command line of render-frames: each option's name, kind and range, the reading of argv
// into ExportOptions, and the --help text.
#include "tools/render-frames/options.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "common/command_words.h"

namespace frame_export {

namespace {

// Quotes a command-line word for a message, keeping it on one line.
std::string Quote(const char* text) {
    return QuoteWord(text);
}

// Reads an unsigned number made of digits only (and, where allowed, a 0x prefix), within
// [min, max]. On failure says why in `error`, naming the option.
bool ParseNumber(const char* option, const char* text, bool allowHex, std::uint32_t min,
                 std::uint32_t max, std::uint32_t& out, std::string& error) {
    // A std::string, so that the messages below can be built with +.
    const std::string name = option;
    // Tested first, since the sign test and the messages further down all look at or quote the
    // word's characters.
    if (*text == '\0') {
        error = name + ": empty value";
        return false;
    }
    // A sign gets its own message here, before ReadNumber sees the word: "-5" is told to drop the
    // sign rather than that it is out of range.
    if (*text == '+' || *text == '-') {
        error = name + ": " + Quote(text) + " must be given without a sign";
        return false;
    }
    switch (ReadNumber(text, allowHex, min, max, out)) {
        case NumberError::None:
            return true;
        case NumberError::NoDigits:
            error = name + ": " + Quote(text) + " is not a number";
            return false;
        case NumberError::NotANumber:
            error = name + ": " + Quote(text) + " is not a " +
                    (allowHex ? "decimal or 0x hexadecimal" : "decimal") + " number";
            return false;
        // The one case that leaves the switch, so the range message below is reached for nothing
        // else. With --tick-step 4294967296 it ends in "out of range 0..4294967295".
        case NumberError::OutOfRange:
            break;
    }
    error = name + ": " + Quote(text) + " is out of range " + std::to_string(min) + ".." +
            std::to_string(max);
    return false;
}

// The extension of the last path component, lower-cased, without the dot; empty if none.
std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder's name: in "out.d/frame" the dot is at 3 and
    // the slash at 5, so there is no extension. A bare ".gif" does count as one, "gif", and a
    // trailing dot gives an empty one.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes of a UTF-8 name can be where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// How the word after an option is treated: Number takes decimal digits, HexNumber a 0x prefix as
// well, Path takes the text as it is, and Flag takes no word at all.
enum class OptionKind { Number, HexNumber, Flag, Path };

// One row of the option table. The inclusive range and the member pointer have meaning only for
// the two number kinds; Flag and Path rows hold zeros and a null pointer, so the kind must be
// tested before `number` is used.
struct OptionDef {
    const char* name;
    OptionKind kind;
    std::uint32_t min, max;
    std::uint32_t ExportOptions::*number;
};

constexpr std::uint32_t U32Max = 0xFFFFFFFFu;

// Rows may stand in any order, as they are found by name. A new number option needs only a row
// here, but a new Flag or Path needs its own branch in ParseCommandLine, which stores every flag
// in `preview` and every path in `outPath`.
const OptionDef Options[] = {
    {"--points", OptionKind::Number, 1, MaxPoints, &ExportOptions::points},
    {"--frame", OptionKind::Number, 0, U32Max, &ExportOptions::firstFrame},
    {"--ticks", OptionKind::HexNumber, 0, U32Max, &ExportOptions::firstTicks},
    {"--count", OptionKind::Number, 1, MaxCount, &ExportOptions::count},
    {"--tick-step", OptionKind::Number, 0, U32Max, &ExportOptions::tickStep},
    {"--gif-every", OptionKind::Number, 1, MaxCount, &ExportOptions::gifEvery},
    {"--preview", OptionKind::Flag, 0, 0, nullptr},
    {"--out", OptionKind::Path, 0, 0, nullptr},
};
constexpr std::size_t OptionTotal = sizeof Options / sizeof Options[0];

// Starts from a fresh result, so options read before the problem are dropped and the caller gets
// defaults beside the message.
ParseResult Fail(std::string message) {
    ParseResult result;
    result.status = ParseStatus::Error;
    result.error = std::move(message);
    return result;
}

}  // namespace

// Reads the words in one pass, then makes the checks that need the whole line, so that the order
// of the options does not matter.
ParseResult ParseCommandLine(int argc, const char* const argv[]) {
    ParseResult result;
    ExportOptions& opts = result.options;
    bool seen[OptionTotal] = {};
    // Kept apart from the value, because "--gif-every 1" equals the default and must still be
    // refused for a .png.
    bool gifEveryGiven = false;
    std::string error;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Help ends the reading at once, so nothing after it is checked and --out may be missing;
        // a mistake before it is still reported instead.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            result.status = ParseStatus::Help;
            return result;
        }
        const OptionDef* def = nullptr;
        for (const OptionDef& candidate : Options) {
            // The whole word must match, so "--count=5" is an unknown option.
            if (std::strcmp(arg, candidate.name) == 0) def = &candidate;
        }
        if (def == nullptr) {
            if (arg[0] == '-') return Fail("unknown option " + Quote(arg));
            return Fail("unexpected argument " + Quote(arg) + " (options start with --)");
        }
        // `def` points into Options, so the difference is the row's index: 3 for --count. The loop
        // above must therefore take its candidates by reference, not by copy.
        bool& wasSeen = seen[def - Options];
        if (wasSeen) return Fail(std::string(def->name) + " given more than once");
        wasSeen = true;
        if (def->number == &ExportOptions::gifEvery) gifEveryGiven = true;

        if (def->kind == OptionKind::Flag) {
            opts.preview = true;
            continue;
        }
        // A following option means the value was left out; values never start with "--".
        if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
            return Fail(std::string(def->name) + " needs a value");
        }
        // Steps over the value so that the loop goes on with the next option. A value with a
        // single dash, such as "-5", gets this far and is judged by its kind.
        const char* value = argv[++i];
        if (def->kind == OptionKind::Path) {
            // Refused here because after the loop an empty path means that --out was not given.
            if (*value == '\0') return Fail("--out: empty value");
            opts.outPath = value;
            continue;
        }
        // Flag and Path have already gone on to the next word, so the member pointer is not null
        // here.
        if (!ParseNumber(def->name, value, def->kind == OptionKind::HexNumber, def->min, def->max,
                         opts.*(def->number), error)) {
            return Fail(error);
        }
    }

    if (opts.outPath.empty()) return Fail("missing --out PATH (see --help)");
    const std::string ext = Extension(opts.outPath);
    if (ext == "pgm") {
        opts.format = OutputFormat::Pgm;
    } else if (ext == "png") {
        opts.format = OutputFormat::Png;
    } else if (ext == "gif") {
        opts.format = OutputFormat::Gif;
    } else {
        return Fail("--out: " + Quote(opts.outPath.c_str()) +
                    " has no known extension (.pgm, .png or .gif)");
    }
    // Has to wait for the end of the loop, since --out may come after --gif-every.
    if (gifEveryGiven && opts.format != OutputFormat::Gif) {
        return Fail("--gif-every applies to .gif output only");
    }
    result.status = ParseStatus::Run;
    return result;
}

// The limits written with std::to_string follow the constants the parser uses. The rest, such as
// the tick-step default 16, "ten cycles" and 480 x 480, is plain text and must be changed by hand
// along with the code.
std::string UsageText() {
    return "Usage: render-frames [options] --out PATH\n"
           "\n"
           "Renders frames of the point-cloud saver without a window and writes them to PATH.\n"
           "\n"
           "  --points N      points in the cloud, 1.." + std::to_string(MaxPoints) + " (default " +
           std::to_string(DefaultSaverPoints) + "), seeded as the\n"
           "                  saver seeds them\n"
           "  --frame F       index of the first frame rendered, counted from the first frame\n"
           "                  after seeding, 0..4294967295 (default 0); the shapes take turns\n"
           "                  every " + std::to_string(ShapePeriod) + " frames, a whole cycle of " +
           std::to_string(ShapeCount) + " is " + std::to_string(CycleFrames) + " frames\n"
           "  --ticks T       millisecond tick count of the first frame, decimal or 0x\n"
           "                  hexadecimal, 0..4294967295 (default 0); it sets the turn\n"
           "  --count K       consecutive frames to render, 1.." + std::to_string(MaxCount) +
           " (ten cycles, default 1)\n"
           "  --tick-step MS  milliseconds added to the tick count from frame to frame,\n"
           "                  0..4294967295, wrapping at 2^32 (default 16)\n"
           "  --gif-every N   .gif only: keep frames 0, N, 2N, ... of the run (default 1);\n"
           "                  each is shown for tick-step x N ms, at least 20 ms\n"
           "  --preview       preview shading: every point full white\n"
           "  --out PATH      required. .pgm (binary P5) or .png (8-bit grey): the last frame\n"
           "                  rendered, 480 x 480; .gif: the kept frames as a looping animation\n"
           "  --help          show this text and exit\n"
           "\n"
           "Each option may be given once; numbers are plain digits without a sign. On any\n"
           "error one line goes to stderr, the exit status is 2 and no file is left behind:\n"
           "PATH (or the file a link at PATH leads to) is written through a hidden temporary\n"
           "file .NAME.tmpPID-N beside it and replaced only when complete; a device or FIFO\n"
           "is written directly, and a reader of it that goes early (a broken pipe) is an\n"
           "error. Another user's symbolic link in a sticky world-writable directory, such\n"
           "as /tmp, is not followed, whether it leads to a folder of PATH or to the file\n"
           "(an error), unless that user owns the directory.\n"
           "\n"
           "A signal that ends the run removes the temporary file first, and the run then\n"
           "ends by that signal. SIGKILL cannot be caught: it leaves the temporary file.\n"
           "SIGPIPE and SIGXFSZ are ignored; the write they stand for fails as an error.\n";
}

}  // namespace frame_export
