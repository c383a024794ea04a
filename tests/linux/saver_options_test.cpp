// The Linux saver's command line and its choice of window, from tables of real command lines and
// of the values XScreenSaver and xsecurelock hand over.
#include "linux/saver_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the words by value because the program name has to go in front of them. The parser starts
// at the second word: if it read the first one, "pellinscr" would be refused as an unexpected
// argument, the way "root" is in errorCases. No null pointer follows the last word, so the count
// passed is the only bound the parser has.
SaverParseResult Parse(std::vector<const char*> words) {
    words.insert(words.begin(), "pellinscr");
    return ParseSaverCommandLine(static_cast<int>(words.size()), words.data());
}

// Builds an expected result from the defaults plus the fields the row's lambda sets. The lambdas
// must capture nothing, or they would not convert to this plain function pointer.
SaverOptions With(void (*change)(SaverOptions&)) {
    SaverOptions options;
    change(options);
    return options;
}

// A command line, without the program name, and the complete set of options it must give. As the
// whole of SaverOptions is compared, a row also fails when an option changes a field the row does
// not name.
struct RunCase {
    std::vector<const char*> words;
    SaverOptions options;
};

// The numeric rows sit on the ends of their ranges: 1 and 99999 for -points, 0 and 10000000 for
// -delay, and 4294967295, which is 2^32 - 1, for -window-id. Options are written with one dash or
// two, in mixed order, since both spellings must give the same result.
const RunCase runCases[] = {
    {{}, SaverOptions{}},
    {{"-points", "1"}, With([](SaverOptions& o) { o.points = 1; })},
    {{"--points", "99999"}, With([](SaverOptions& o) { o.points = 99999; })},
    {{"-delay", "0"}, With([](SaverOptions& o) { o.delay = 0; })},
    {{"-delay", "10000000"}, With([](SaverOptions& o) { o.delay = 10000000; })},
    {{"-fps", "--root"}, With([](SaverOptions& o) { o.fps = o.root = true; })},
    {{"-window-id", "0x1A00007"}, With([](SaverOptions& o) { o.windowId = 0x1A00007; })},
    {{"--window-id", "4294967295"}, With([](SaverOptions& o) { o.windowId = 0xFFFFFFFFu; })},
    {{"-display", ":3.0"}, With([](SaverOptions& o) { o.display = ":3.0"; })},
    // A window of its own, on the session's display or on the one named.
    {{"-window"}, With([](SaverOptions& o) { o.window = true; })},
    {{"--window", "-display", ":1", "-fps"}, With([](SaverOptions& o) {
         o.window = o.fps = true;
         o.display = ":1";
     })},
    {{"-wayland", "-window"}, With([](SaverOptions& o) { o.wayland = o.window = true; })},
    // The test mode: a frame and a tick count, then kept on show.
    {{"-frame", "4294967295", "-ticks", "0xFFFFFFFF", "-still"}, With([](SaverOptions& o) {
         // The same value, 2^32 - 1, comes in once as decimal and once as hexadecimal, so both
         // notations are held to the full 32 bits.
         o.firstFrame = 0xFFFFFFFFu;
         o.firstTicks = 0xFFFFFFFFu;
         // Whether -ticks was given is kept apart from its value, because 0 is a valid tick count.
         // In the next row, -ticks 0, this flag is the one difference from the defaults.
         o.ticksGiven = o.still = true;
     })},
    {{"-ticks", "0"}, With([](SaverOptions& o) { o.ticksGiven = true; })},
    {{"-count", "3000", "-delay", "0"}, With([](SaverOptions& o) {
         o.count = 3000;
         o.delay = 0;
     })},
    {{"--tick-step", "16", "-count", "40"}, With([](SaverOptions& o) {
         o.tickStep = 16;
         o.tickStepGiven = true;
         o.count = 40;
     })},
    {{"-wayland", "-fps"}, With([](SaverOptions& o) { o.wayland = o.fps = true; })},
    {{"-wayland-role", "overlay"}, With([](SaverOptions& o) { o.role = WaylandRole::Overlay; })},
    {{"--wayland-role", "fullscreen", "-wayland"}, With([](SaverOptions& o) {
         // Naming a role does not set o.wayland: it is true here because -wayland is given too,
         // and stays false in the row above. UsesWayland has to look at the role as well.
         o.role = WaylandRole::FullScreen;
         o.wayland = true;
     })},
    // The zoom: a whole number of the range, or auto, which is also what none given means.
    {{"-zoom", "1"}, With([](SaverOptions& o) { o.zoom = 1; })},
    {{"--zoom", "8", "-root"}, With([](SaverOptions& o) {
         o.zoom = 8;
         o.root = true;
     })},
    {{"-zoom", "3", "-window"}, With([](SaverOptions& o) {
         o.zoom = 3;
         o.window = true;
     })},
    {{"-zoom", "auto"}, SaverOptions{}},
    // XScreenSaver's settings compose the command from the description's arguments.
    {{"-root", "-points", "20000", "-delay", "50000", "-fps"}, With([](SaverOptions& o) {
         o.root = o.fps = true;
         o.points = 20000;
         o.delay = 50000;
     })},
};

TEST(ParseSaverCommandLine, ReadsEveryOption) {
    for (const RunCase& c : runCases) {
        const SaverParseResult result = Parse(c.words);
        std::string line;
        // The words are joined again for the trace, which lasts to the end of the loop body, so a
        // failure below shows the command line it belongs to.
        for (const char* w : c.words) line += std::string(w) + " ";
        SCOPED_TRACE(line);
        // A line that does not parse ends the test here, with the parser's message, since
        // comparing its options would tell nothing.
        ASSERT_EQ(result.status, SaverParse::Run) << result.error;
        EXPECT_EQ(result.options, c.options);
    }
}

// A command line that must be refused and the message it must give.
struct ErrorCase {
    std::vector<const char*> words;
    // The full text, matched exactly. Known options are named with one dash even when typed with
    // two, while an unknown one is quoted as typed. Control bytes and bytes beyond ASCII appear as
    // \x and two hexadecimal digits.
    const char* error;
};

// A number too long for 64 bits is still reported as out of range, not wrapped into it. After an
// option that needs a value, "-5" is taken as the value and fails as a number, but "-fps" is taken
// as the next option, so the value counts as missing. An excluded pair gives the same message in
// either order. -window takes no value, so a window id after it is judged as a word of its own.
const ErrorCase errorCases[] = {
    {{"-points", "0"}, "-points: '0' is out of range 1..99999"},
    {{"-points", "100000"}, "-points: '100000' is out of range 1..99999"},
    {{"-points", "99999999999999999999"},
     "-points: '99999999999999999999' is out of range 1..99999"},
    {{"-points", "5k"}, "-points: '5k' is not a decimal number"},
    {{"-points", "0x10"}, "-points: '0x10' is not a decimal number"},
    {{"-points", ""}, "-points: '' is not a decimal number"},
    {{"-points"}, "-points needs a value"},
    {{"-points", "-5"}, "-points: '-5' is not a decimal number"},
    {{"-points", "-1"}, "-points: '-1' is not a decimal number"},
    {{"-points", "\xC3\xA9\x9B"}, "-points: '\\xC3\\xA9\\x9B' is not a decimal number"},
    {{"-points", "-fps"}, "-points needs a value"},
    {{"-delay", "10000001"}, "-delay: '10000001' is out of range 0..10000000"},
    {{"-window-id", "0"}, "-window-id: '0' is out of range 1..4294967295"},
    {{"-window-id", "0x"}, "-window-id: '0x' is not a decimal or 0x hexadecimal number"},
    {{"-window-id", "0x100000000"}, "-window-id: '0x100000000' is out of range 1..4294967295"},
    {{"-display", ""}, "-display: empty value"},
    {{"-root", "-root"}, "-root given more than once"},
    {{"-root", "--root"}, "-root given more than once"},
    {{"-points", "5", "--points", "6"}, "-points given more than once"},
    {{"-bogus"}, "unknown option '-bogus' (see --help)"},
    {{"---root"}, "unknown option '---root' (see --help)"},
    {{"-po\x01nts"}, "unknown option '-po\\x01nts' (see --help)"},
    {{"root"}, "unexpected argument 'root' (options start with -)"},
    {{"-still", "-count", "5"}, "-count and -still exclude each other"},
    {{"-wayland", "-root"}, "-wayland excludes -root, -window-id and -display"},
    {{"-window-id", "7", "-wayland"}, "-wayland excludes -root, -window-id and -display"},
    {{"-wayland", "-display", ":1"}, "-wayland excludes -root, -window-id and -display"},
    {{"-wayland-role", "overlay", "-root"}, "-wayland-role excludes -root, -window-id and -display"},
    {{"-wayland-role", "Overlay"}, "-wayland-role: 'Overlay' is neither overlay nor fullscreen"},
    {{"-wayland-role", "full-screen"},
     "-wayland-role: 'full-screen' is neither overlay nor fullscreen"},
    {{"-wayland-role"}, "-wayland-role needs a value"},
    {{"-wayland-role", "-fps"}, "-wayland-role needs a value"},
    {{"-window", "-root"}, "-window excludes -root, -window-id and -wayland-role"},
    {{"-window-id", "0x400001", "--window"}, "-window excludes -root, -window-id and -wayland-role"},
    {{"-window", "-wayland-role", "fullscreen"},
     "-window excludes -root, -window-id and -wayland-role"},
    {{"-window", "-window"}, "-window given more than once"},
    {{"-window", "0x400001"}, "unexpected argument '0x400001' (options start with -)"},
    {{"-zoom", "0"}, "-zoom: '0' is neither auto nor a whole number 1..8"},
    {{"-zoom", "9"}, "-zoom: '9' is neither auto nor a whole number 1..8"},
    {{"-zoom", "2x"}, "-zoom: '2x' is neither auto nor a whole number 1..8"},
    {{"-zoom", "Auto"}, "-zoom: 'Auto' is neither auto nor a whole number 1..8"},
    {{"-zoom", "1.5"}, "-zoom: '1.5' is neither auto nor a whole number 1..8"},
    {{"-zoom", ""}, "-zoom: '' is neither auto nor a whole number 1..8"},
    {{"-zoom"}, "-zoom needs a value"},
    {{"-zoom", "-fps"}, "-zoom needs a value"},
    {{"-zoom", "2", "-zoom", "auto"}, "-zoom given more than once"},
    // The first problem is told, even when help or the version is asked for after it.
    {{"-bogus", "--help"}, "unknown option '-bogus' (see --help)"},
    {{"-points", "0", "--version"}, "-points: '0' is out of range 1..99999"},
    {{"-versions"}, "unknown option '-versions' (see --help)"},
};

TEST(ParseSaverCommandLine, ToldOneLineForTheFirstProblem) {
    for (const ErrorCase& c : errorCases) {
        const SaverParseResult result = Parse(c.words);
        EXPECT_EQ(result.status, SaverParse::Error) << c.error;
        EXPECT_EQ(result.error, c.error);
    }
}

// Words are judged from left to right, and help ends the reading: the -bogus after it is never
// reported. The opposite order, in errorCases, gives the error instead.
TEST(ParseSaverCommandLine, HelpWhereverItIsAsked) {
    for (const char* help : {"--help", "-help", "-h"}) {
        EXPECT_EQ(Parse({help}).status, SaverParse::Help) << help;
        EXPECT_EQ(Parse({"-points", "5", help, "-bogus"}).status, SaverParse::Help) << help;
    }
    EXPECT_EQ(SaverUsageText().back(), '\n');
    // The search text includes the line breaks on both sides, so the entry must be a whole line of
    // the usage text. It ties the printed range to the 1..99999 that the parser's messages give.
    EXPECT_NE(SaverUsageText().find(
                  "\n  -points N        points in the cloud, 1..99999 (default 5000)\n"),
              std::string::npos);
}

TEST(ParseSaverCommandLine, VersionWhereverItIsAsked) {
    for (const char* version : {"--version", "-version"}) {
        EXPECT_EQ(Parse({version}).status, SaverParse::Version) << version;
        // A valid option before and an unknown one after show that the version need not come first
        // and that nothing behind it is read.
        EXPECT_EQ(Parse({"-window", version, "-bogus"}).status, SaverParse::Version) << version;
    }
    // Help and the version: the first asked for is given.
    EXPECT_EQ(Parse({"--version", "--help"}).status, SaverParse::Version);
    EXPECT_EQ(Parse({"-h", "--version"}).status, SaverParse::Help);
}

// An id of 0 stands for text that is no window id. The text "0" gives the same result, so a caller
// cannot tell the two apart.
struct WindowIdCase {
    const char* text;
    std::uint32_t id;
};

// 0x600008 and 6291464 are the same id in the two notations. 0xFFFFFFFF is the largest id
// accepted; 0x100000000 is one past it and gives 0.
const WindowIdCase windowIdCases[] = {
    {"0x600008", 0x600008},  // as XScreenSaver writes it
    {"0X1a", 0x1A},
    {"6291464", 6291464},  // decimal
    {" 0x10\t", 0x10},     // blanks around it
    {"0xFFFFFFFF", 0xFFFFFFFFu},
    {"0", 0},
    {"0x100000000", 0},
    {"-5", 0},
    {"12 34", 0},
    {"0x", 0},
    {"", 0},
    {"window", 0},
};

TEST(ParseWindowId, DecimalOrHexadecimal) {
    for (const WindowIdCase& c : windowIdCases) EXPECT_EQ(ParseWindowId(c.text), c.id) << c.text;
}

struct TargetCase {
    const char* name;
    std::vector<const char*> words;
    // The value of the XSCREENSAVER_WINDOW variable: null when it is unset, "" when it is set but
    // empty.
    const char* handedOver;
    TargetKind kind;
    // The id expected with GivenWindow; for the other kinds it must be 0.
    std::uint32_t window;
};

// The rows fix the precedence: -window-id first, then -window, which ignores the variable, then
// the variable, then -root, and a window of its own when none of these is there. The variable
// beats -root, so {"-root"} with "0x600008" draws in window 0x600008 and not in the root window.
const TargetCase targetCases[] = {
    {"nothing given: a window of its own", {}, nullptr, TargetKind::OwnWindow, 0},
    {"an empty variable counts as unset", {}, "", TargetKind::OwnWindow, 0},
    {"-root alone: the root window", {"-root"}, nullptr, TargetKind::Root, 0},
    {"the handed-over window, as xsecurelock starts a saver",
     {},
     "0x600008",
     TargetKind::GivenWindow,
     0x600008},
    {"-root inside the handed-over window, as XScreenSaver starts a hack",
     {"-root"},
     "0x600008",
     TargetKind::GivenWindow,
     0x600008},
    {"-window-id wins over the variable",
     {"-window-id", "77"},
     "0x600008",
     TargetKind::GivenWindow,
     77},
    {"-window: its own, whatever the variable says",
     {"-window"},
     "0x600008",
     TargetKind::OwnWindow,
     0},
    {"-window: a variable that is no window id is not read",
     {"-window"},
     "screen0",
     TargetKind::OwnWindow,
     0},
    {"-window-id wins over -root",
     {"-root", "-window-id", "0x4e"},
     nullptr,
     TargetKind::GivenWindow,
     0x4E},
};

TEST(ChooseTarget, WindowIdThenHandedOverThenRootThenOwn) {
    for (const TargetCase& c : targetCases) {
        const SaverParseResult parsed = Parse(c.words);
        ASSERT_EQ(parsed.status, SaverParse::Run) << c.name;
        // Filled with values no row expects together, so that a ChooseTarget that succeeds without
        // writing the target is noticed: 12345 is not the window of any row.
        DrawTarget target = {TargetKind::Root, 12345};
        std::string error;
        ASSERT_TRUE(ChooseTarget(parsed.options, c.handedOver, target, error)) << c.name;
        EXPECT_EQ(target.kind, c.kind) << c.name;
        EXPECT_EQ(target.window, c.window) << c.name;
    }
}

TEST(ChooseTarget, AHandedOverValueThatIsNoWindowIsAnError) {
    DrawTarget target = {};
    std::string error;
    // With no option to settle the window, an unreadable variable is refused; there is no fallback
    // to the root window or to a window of its own.
    EXPECT_FALSE(ChooseTarget(SaverOptions{}, "screen0", target, error));
    EXPECT_EQ(error, "XSCREENSAVER_WINDOW: 'screen0' is not a window id");
    // With -window-id the variable is not read at all.
    SaverOptions given;
    // The value that failed above is now harmless, because the option settles the window before
    // the variable matters.
    given.windowId = 9;
    EXPECT_TRUE(ChooseTarget(given, "screen0", target, error));
    EXPECT_EQ(target.window, 9u);
}

}  // namespace

TEST(DisplayOpenError, SaysWhenNoDisplayIsSetAndQuotesAnyOther) {
    EXPECT_EQ(DisplayOpenError(""), "no display to open: DISPLAY is not set");
    EXPECT_EQ(DisplayOpenError(":7"), "cannot open the display ':7'");
    // The name starts with an escape sequence that would clear a terminal if printed raw. The
    // message must write the ESC and 0xC3 bytes out as text and leave the printable characters as
    // they are.
    EXPECT_EQ(DisplayOpenError("\x1b[2J:7\xC3"), "cannot open the display '\\x1B[2J:7\\xC3'");
}

// The table fixes an order of decisions. -wayland or a role means Wayland, even with no display
// set. Otherwise -root, -window-id or -display means X11, and so does an unset or empty Wayland
// display. After that -window means Wayland whatever window was handed over, and without -window a
// handed-over window means X11.
TEST(UsesWayland, InAWaylandSessionUnlessGivenAnX11WayToAWindow) {
    // The status is not looked at, so the rows must hold command lines that the parser accepts.
    const auto options = [](std::vector<const char*> words) {
        words.insert(words.begin(), "pellinscr");
        return ParseSaverCommandLine(static_cast<int>(words.size()), words.data()).options;
    };
    const struct {
        std::vector<const char*> words;
        const char *waylandDisplay, *handedOver;
        bool wayland;
    } cases[] = {
        {{}, "wayland-0", nullptr, true},
        {{"-fps", "-points", "9"}, "wayland-0", "", true},
        {{}, nullptr, nullptr, false},
        {{}, "", nullptr, false},
        {{"-root"}, "wayland-0", nullptr, false},
        {{"-window-id", "0x400001"}, "wayland-0", nullptr, false},
        {{"-display", ":0"}, "wayland-0", nullptr, false},
        {{"-root"}, "wayland-0", "0x400001", false},  // under XScreenSaver in a Wayland session
        {{}, "wayland-0", "0x400001", false},
        {{"-wayland"}, nullptr, nullptr, true},
        {{"-wayland"}, nullptr, "0x400001", true},
        {{"-wayland-role", "overlay"}, nullptr, nullptr, true},
        {{"-wayland-role", "fullscreen"}, nullptr, "0x400001", true},
        // A window of its own: on the session's display, X11's variable not read.
        {{"-window"}, "wayland-0", nullptr, true},
        {{"-window"}, "wayland-0", "0x400001", true},
        {{"-window"}, nullptr, nullptr, false},
        {{"-window"}, nullptr, "0x400001", false},
        {{"-window", "-display", ":0"}, "wayland-0", nullptr, false},
        {{"-window", "-wayland"}, nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        // The message shows the first word alone, and the check for an empty list is needed
        // because words[0] does not exist there. Null values are written as "unset".
        EXPECT_EQ(UsesWayland(options(c.words), c.waylandDisplay, c.handedOver), c.wayland)
            << (c.words.empty() ? "" : c.words[0]) << ", WAYLAND_DISPLAY "
            << (c.waylandDisplay ? c.waylandDisplay : "unset") << ", XSCREENSAVER_WINDOW "
            << (c.handedOver ? c.handedOver : "unset");
    }
}

// An empty result means there is something to try. -display, -wayland and -wayland-role each give
// that without any variable, while -root and -window do not, as they leave the display to the
// environment.
TEST(NoDisplayError, OneLineNamingBothVariablesWhenNothingIsThereToTry) {
    const auto options = [](std::vector<const char*> words) {
        words.insert(words.begin(), "pellinscr");
        return ParseSaverCommandLine(static_cast<int>(words.size()), words.data()).options;
    };
    const char* const none = "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set";
    const struct {
        std::vector<const char*> words;
        const char *display, *waylandDisplay;
        const char* error;
    } cases[] = {
        {{}, nullptr, nullptr, none},
        {{}, "", "", none},  // set but empty counts as unset
        {{"-window"}, nullptr, nullptr, none},
        {{"-root", "-fps"}, nullptr, nullptr, none},
        {{}, ":0", nullptr, ""},
        {{}, nullptr, "wayland-1", ""},
        {{"-window"}, nullptr, "wayland-1", ""},
        {{}, nullptr, "5", ""},  // WAYLAND_SOCKET's number, as UsesWayland is given it
        {{"-display", ":2"}, nullptr, nullptr, ""},
        {{"-wayland"}, nullptr, nullptr, ""},  // the compositor's default name is tried
        {{"-wayland-role", "overlay"}, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NoDisplayError(options(c.words), c.display, c.waylandDisplay), c.error)
            << (c.words.empty() ? "" : c.words[0]) << ", DISPLAY "
            << (c.display ? c.display : "unset") << ", WAYLAND_DISPLAY "
            << (c.waylandDisplay ? c.waylandDisplay : "unset");
    }
}

// A frame's tick count is a base plus an advance. The base is the -ticks value, or the run's start
// when none is given. The advance is framesBefore times -tick-step when a step is given, otherwise
// now minus start. So 5000 with 250 ticks passed gives 5250, and 5000 with three steps of 16 gives
// 5048, whatever the clock says.
TEST(PaceOf, FramesTakeTheGivenOrTheStartsTickCountByStepOrByTimePassed) {
    // The tick count of the frame that `framesBefore` frames of the run came before, built at
    // the tick count `now`, in a run that started at the tick count `start`.
    const struct {
        std::vector<const char*> words;
        // Unsigned 32-bit values, so the sums wrap: 0xFFFFFFF0 plus two steps of 16 is 0x10, and
        // from start 0xFFFFFF00 to now 0x100 is 0x200 ticks.
        std::uint32_t start, framesBefore, now, ticks;
    } cases[] = {
        {{}, 1000, 0, 1000, 1000},
        {{}, 1000, 7, 1234, 1234},
        {{"-ticks", "5000"}, 1000, 0, 1000, 5000},
        {{"-ticks", "5000"}, 1000, 9, 1250, 5250},
        {{"-ticks", "5000", "-tick-step", "16"}, 1000, 3, 99999, 5048},
        {{"-tick-step", "16"}, 1000, 3, 99999, 1048},
        // Both the tick counts and the clock wrap modulo 2^32.
        {{"-ticks", "0xFFFFFFF0", "-tick-step", "16"}, 1000, 2, 1000, 0x10},
        {{}, 0xFFFFFF00u, 5, 0x100, 0x100},
        {{"-ticks", "0"}, 0xFFFFFF00u, 5, 0x100, 0x200},
    };
    for (const auto& c : cases) {
        const SaverParseResult parsed = Parse(c.words);
        ASSERT_EQ(parsed.status, SaverParse::Run) << parsed.error;
        SaverPace pace(PaceOf(parsed.options), 0, c.start);
        // Held in 64 bits so that the times below, a frame number times the delay, are multiplied
        // without wrapping at 32 bits.
        const std::uint64_t delay = parsed.options.delay;
        // Takes the earlier frames exactly one delay apart, so that each is due when asked for. A
        // call that gave no frame would leave the count short and make a stepped tick count wrong,
        // hence the assertion. The tick count stays at the start, so the clock moves on only for
        // the frame under test.
        for (std::uint32_t k = 0; k < c.framesBefore; ++k)
            ASSERT_TRUE(pace.Take(k * delay, c.start, true).frame);
        const PaceStep step = pace.Take(c.framesBefore * delay, c.now, true);
        ASSERT_TRUE(step.frame);
        EXPECT_EQ(step.ticks, c.ticks) << c.words.size() << " words, start " << c.start << ", "
                                       << c.framesBefore << " frames before, now " << c.now;
    }
}
