// Fuzzes the Linux saver's command line, its words cut from the bytes at NUL, and the window id
// a screen-saver daemon hands over, with what ParseSaverCommandLine and ChooseTarget promise.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/fuzz/fuzz_input.h"
#include "linux/saver_options.h"

namespace {

// A command line that asks for exactly `options`, each option given only where it differs from
// the default.
std::vector<std::string> CommandLineOf(const SaverOptions& options) {
    const SaverOptions defaults;
    std::vector<std::string> words = {"pellinscr"};
    // Each value becomes a word of its own after the option's name, in decimal: points of 5000
    // gives "-points" and then "5000". One dash and two are mixed below, so reading the words back
    // covers both spellings.
    const auto number = [&](const char* name, std::uint32_t value) {
        words.push_back(name);
        words.push_back(std::to_string(value));
    };
    if (options.points != defaults.points) number("-points", options.points);
    if (options.delay != defaults.delay) number("--delay", options.delay);
    if (options.fps) words.push_back("-fps");
    if (options.root) words.push_back("--root");
    if (options.windowId != 0) number("-window-id", options.windowId);
    if (!options.display.empty()) {
        words.push_back("-display");
        words.push_back(options.display);
    }
    if (options.firstFrame != 0) number("-frame", options.firstFrame);
    // Decided by the flag and not by the value, since 0 can be given too: testing for a nonzero
    // value would drop a given 0 and lose the flag on rereading. The tick step below is treated
    // the same way.
    if (options.ticksGiven) number("--ticks", options.firstTicks);
    if (options.still) words.push_back("-still");
    if (options.count != 0) number("-count", options.count);
    if (options.tickStepGiven) number("-tick-step", options.tickStep);
    if (options.wayland) words.push_back("-wayland");
    // Any role other than Any and Overlay is written as "fullscreen", so a further role needs its
    // own word here.
    if (options.role != WaylandRole::Any) {
        words.push_back("-wayland-role");
        words.push_back(options.role == WaylandRole::Overlay ? "overlay" : "fullscreen");
    }
    if (options.window) words.push_back("--window");
    if (options.zoom != defaults.zoom) number("-zoom", options.zoom);
    return words;
}

// Checks the ranges and the exclusions of accepted options, then writes them out and parses them
// again. A field added to SaverOptions and compared by its == must also be written by
// CommandLineOf, or the reread options keep its default and differ.
void CheckRun(const SaverOptions& options) {
    fuzz::Require(options.points >= MinSaverPoints && options.points <= MaxSaverPoints,
                  "points in the saver's range");
    fuzz::Require(options.delay <= MaxDelay, "delay in 0..10000000");
    fuzz::Require(options.count == 0 || !options.still, "-count and -still not both");
    fuzz::Require(!options.wayland || (!options.root && options.windowId == 0 &&
                                       options.display.empty()),
                  "-wayland alone of the ways to a display");
    fuzz::Require(options.role == WaylandRole::Any ||
                      (!options.root && options.windowId == 0 && options.display.empty()),
                  "-wayland-role alone of the ways to a display");
    // The flag tells a given 0 from nothing given, so without it the value must still be 0.
    fuzz::Require(options.ticksGiven || options.firstTicks == 0, "no ticks unless given");
    fuzz::Require(options.tickStepGiven || options.tickStep == 0, "no tick step unless given");
    fuzz::Require(options.zoom == AutoZoom || (options.zoom >= 1 && options.zoom <= MaxZoom),
                  "zoom auto or 1..8");

    // Words copies every string, so its argv stays valid after the temporary vector from
    // CommandLineOf is gone.
    const fuzz::Words again(CommandLineOf(options));
    const SaverParseResult reread = ParseSaverCommandLine(again.argc(), again.argv());
    fuzz::Require(reread.status == SaverParse::Run && reread.options == options,
                  "the options written out as a command line read back the same");
}

// The word as XSCREENSAVER_WINDOW: a window id is drawn on, anything else is one line of error.
void CheckHandedOver(const char* word) {
    // Two NULs in a row in the input make an empty word; neither outcome below is demanded of it.
    if (*word == '\0') return;
    DrawTarget target = {};
    std::string error;
    // Here 0 stands for no window id, so ChooseTarget must accept the word exactly when this is
    // nonzero.
    const std::uint32_t id = ParseWindowId(word);
    // Default options name no target themselves, which leaves the choice to the word.
    if (ChooseTarget(SaverOptions{}, word, target, error)) {
        fuzz::Require(id != 0 && target.kind == TargetKind::GivenWindow && target.window == id,
                      "a handed-over window id is the window drawn on");
        fuzz::Require(ParseWindowId((" " + std::to_string(id) + "\t").c_str()) == id,
                      "the id reads the same in decimal between blanks");
    } else {
        fuzz::Require(id == 0, "only what is no window id is refused");
        fuzz::Require(fuzz::IsOneLine(error), "the error is one printable line");
    }
}

}  // namespace

// Uses each input twice, as a whole command line and then word by word as window ids. A broken
// promise aborts inside Require, so returning 0 means all of them held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Words words("pellinscr", data, size);
    const SaverParseResult result = ParseSaverCommandLine(words.argc(), words.argv());
    switch (result.status) {
        case SaverParse::Run:
            CheckRun(result.options);
            break;
        case SaverParse::Error:
            fuzz::Require(fuzz::IsOneLine(result.error), "the error is one printable line");
            break;
        case SaverParse::Help:
            break;
    }
    // Starts past argv[0], the fixed program name, and runs whatever the parser's verdict was, so
    // words of a refused command line are tried as well.
    for (int i = 1; i < words.argc(); ++i) CheckHandedOver(words.argv()[i]);
    return 0;
}
