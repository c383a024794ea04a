// The Linux saver's command line, read from a table of options, and the choice of its window.
#include "linux/saver_options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/command_words.h"

namespace {

// The kind decides how many words an option takes and which branch of ParseSaverCommandLine stores
// them: a Flag stands alone, every other kind takes the next word as its value. Number and
// HexNumber share the last branch and differ only in whether hexadecimal is accepted.
enum class OptionKind { Number, HexNumber, Flag, Text, Role, Zoom };

// One row of the option table. The pointers to members let a single loop store into any field of
// SaverOptions. The loop follows `number` for Number and HexNumber and `flag` for Flag without a
// null check, so a row of those kinds must fill that pointer. Text and Role rows leave both null,
// since their branches write to display and role directly.
struct OptionDef {
    const char* name;  // with one dash; two are taken too
    OptionKind kind;
    // Limits handed to ReadNumber and printed as min..max when a value is refused; 0, 0 for the
    // kinds that take no number.
    std::uint32_t min, max;
    std::uint32_t SaverOptions::*number;  // Number, HexNumber and Zoom
    bool SaverOptions::*flag;             // Flag; for a number, set when it is given
};

// The words of -wayland-role.
struct RoleName {
    const char* word;
    WaylandRole role;
};
// The refusal in ParseSaverCommandLine and the usage text spell these words out themselves, so a
// new row needs both changed with it.
const RoleName RoleNames[] = {
    {"overlay", WaylandRole::Overlay},
    {"fullscreen", WaylandRole::FullScreen},
};

constexpr std::uint32_t U32Max = 0xFFFFFFFFu;

// The order of the rows is free, because FindOption compares whole words: -window never matches
// -window-id. A new row gets the check for duplicates and for a left-out value without further
// code, but not a line in the usage text. The minimum of 1 for -window-id and -count keeps 0 free
// to mean that the option was not given, which the checks after the loop rely on.
const OptionDef Options[] = {
    {"-points", OptionKind::Number, MinSaverPoints, MaxSaverPoints, &SaverOptions::points, nullptr},
    {"-delay", OptionKind::Number, 0, MaxDelay, &SaverOptions::delay, nullptr},
    {"-fps", OptionKind::Flag, 0, 0, nullptr, &SaverOptions::fps},
    {"-root", OptionKind::Flag, 0, 0, nullptr, &SaverOptions::root},
    {"-window", OptionKind::Flag, 0, 0, nullptr, &SaverOptions::window},
    {"-window-id", OptionKind::HexNumber, 1, U32Max, &SaverOptions::windowId, nullptr},
    {"-display", OptionKind::Text, 0, 0, nullptr, nullptr},
    {"-frame", OptionKind::Number, 0, U32Max, &SaverOptions::firstFrame, nullptr},
    {"-ticks", OptionKind::HexNumber, 0, U32Max, &SaverOptions::firstTicks,
     &SaverOptions::ticksGiven},
    {"-still", OptionKind::Flag, 0, 0, nullptr, &SaverOptions::still},
    {"-count", OptionKind::Number, 1, U32Max, &SaverOptions::count, nullptr},
    {"-tick-step", OptionKind::Number, 0, U32Max, &SaverOptions::tickStep,
     &SaverOptions::tickStepGiven},
    {"-wayland", OptionKind::Flag, 0, 0, nullptr, &SaverOptions::wayland},
    {"-wayland-role", OptionKind::Role, 0, 0, nullptr, nullptr},
    {"-zoom", OptionKind::Zoom, 1, MaxZoom, &SaverOptions::zoom, nullptr},
};
constexpr std::size_t OptionTotal = sizeof Options / sizeof Options[0];

// The option a word names, with one dash or two; null when none.
const OptionDef* FindOption(const char* word) {
    // Drops the first of two dashes, so that "--points" is compared as "-points". A bare "--"
    // becomes "-" and "---fps" becomes "--fps", and neither names an option.
    const char* single = std::strncmp(word, "--", 2) == 0 ? word + 1 : word;
    for (const OptionDef& def : Options) {
        if (std::strcmp(single, def.name) == 0) return &def;
    }
    return nullptr;
}

// Starts from a fresh result, so the options read before the fault are dropped and the caller gets
// defaults with the message.
SaverParseResult Fail(std::string message) {
    SaverParseResult result;
    result.status = SaverParse::Error;
    result.error = std::move(message);
    return result;
}

}  // namespace

// Reads the words from left to right and stops at the first that settles the outcome: "-fps --help
// -bogus" gives the help, while "-bogus --help" gives the error. Options that exclude each other
// are compared only after the loop, so their order on the command line makes no difference.
SaverParseResult ParseSaverCommandLine(int argc, const char* const argv[]) {
    SaverParseResult result;
    SaverOptions& opts = result.options;
    bool seen[OptionTotal] = {};

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The help and version words are not in the table, so they have to be tested before
        // FindOption, which would report them as unknown.
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-help") == 0 ||
            std::strcmp(arg, "-h") == 0) {
            result.status = SaverParse::Help;
            return result;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-version") == 0) {
            result.status = SaverParse::Version;
            return result;
        }
        const OptionDef* def = FindOption(arg);
        if (def == nullptr) {
            // An empty argument has no dash either and gets the second message.
            if (arg[0] == '-') return Fail("unknown option " + QuoteWord(arg) + " (see --help)");
            return Fail("unexpected argument " + QuoteWord(arg) + " (options start with -)");
        }
        // The row's index in the table is its slot in `seen`, so "-fps --fps" counts as a repeat:
        // both spellings lead to the same row.
        bool& wasSeen = seen[def - Options];
        if (wasSeen) return Fail(std::string(def->name) + " given more than once");
        wasSeen = true;

        if (def->kind == OptionKind::Flag) {
            opts.*(def->flag) = true;
            continue;
        }
        // An option where its value should be means the value was left out; any other word is
        // the value, and a number with a sign is then refused as no number.
        if (i + 1 >= argc || FindOption(argv[i + 1]) != nullptr) {
            return Fail(std::string(def->name) + " needs a value");
        }
        // Steps over the value, so that the loop's own increment lands on the next option. The
        // test above has made sure that there is such a word.
        const char* value = argv[++i];
        if (def->kind == OptionKind::Role) {
            const RoleName* name = std::find_if(
                std::begin(RoleNames), std::end(RoleNames),
                [&](const RoleName& n) { return std::strcmp(value, n.word) == 0; });
            if (name == std::end(RoleNames)) {
                return Fail(std::string(def->name) + ": " + QuoteWord(value) +
                            " is neither overlay nor fullscreen");
            }
            opts.role = name->role;
            continue;
        }
        // Zoom has its own branch because it takes a word as well as a number: "auto" stores
        // AutoZoom, which PlaceOnOutput tells apart from a real zoom. Any other failure, out of
        // range included, gets the one message that names both forms.
        if (def->kind == OptionKind::Zoom) {
            if (std::strcmp(value, "auto") == 0) {
                opts.zoom = AutoZoom;
            } else if (ReadNumber(value, false, def->min, def->max, opts.zoom) !=
                       NumberError::None) {
                return Fail(std::string(def->name) + ": " + QuoteWord(value) +
                            " is neither auto nor a whole number " + std::to_string(def->min) +
                            ".." + std::to_string(def->max));
            }
            continue;
        }
        if (def->kind == OptionKind::Text) {
            // An empty display name stands for "not given" in the checks below and in UsesWayland,
            // so an empty value would pass unnoticed if it were stored.
            if (*value == '\0') return Fail(std::string(def->name) + ": empty value");
            opts.display = value;
            continue;
        }
        const bool hex = def->kind == OptionKind::HexNumber;
        // The number is read straight into the option's field. Whatever a failed read leaves there
        // is of no account, since Fail returns a fresh result.
        switch (ReadNumber(value, hex, def->min, def->max, opts.*(def->number))) {
            case NumberError::None:
                break;
            case NumberError::NoDigits:
            case NumberError::NotANumber:
                return Fail(std::string(def->name) + ": " + QuoteWord(value) + " is not a " +
                            (hex ? "decimal or 0x hexadecimal" : "decimal") + " number");
            case NumberError::OutOfRange:
                return Fail(std::string(def->name) + ": " + QuoteWord(value) + " is out of range " +
                            std::to_string(def->min) + ".." + std::to_string(def->max));
        }
        // Set once the value has been accepted. For -ticks and -tick-step 0 is a valid value, so
        // the number alone can't tell that the option was given.
        if (def->flag != nullptr) opts.*(def->flag) = true;
    }
    if (opts.count != 0 && opts.still) return Fail("-count and -still exclude each other");
    // -window may still be combined with -display or with -wayland, which choose the display
    // system and not the window.
    if (opts.window && (opts.root || opts.windowId != 0 || opts.role != WaylandRole::Any))
        return Fail("-window excludes -root, -window-id and -wayland-role");
    if (opts.wayland && (opts.root || opts.windowId != 0 || !opts.display.empty()))
        return Fail("-wayland excludes -root, -window-id and -display");
    // -wayland together with -wayland-role is allowed, as both ask for Wayland.
    if (opts.role != WaylandRole::Any && (opts.root || opts.windowId != 0 || !opts.display.empty()))
        return Fail("-wayland-role excludes -root, -window-id and -display");
    // Reached only when every word and combination has passed, so a caller that sees Run can use
    // the options as they are.
    result.status = SaverParse::Run;
    return result;
}

// Only the range and default of -points come from the constants. The other limits and defaults,
// such as 0..10000000 for -delay and 1..8 for -zoom, are written into the text and must be changed
// by hand along with the table.
std::string SaverUsageText() {
    const std::string points = std::to_string(MinSaverPoints) + ".." +
                               std::to_string(MaxSaverPoints) + " (default " +
                               std::to_string(DefaultSaverPoints) + ")";
    return "Usage: pellinscr [options]\n"
           "\n"
           "A slowly turning cloud of points on 3D shapes that morph one into the next, drawn\n"
           "in a 480 x 480 frame: the screen saver of XScreenSaver or xsecurelock on X11, of\n"
           "an idle daemon such as swayidle on Wayland, or a window of its own.\n"
           "\n"
           "  -points N        points in the cloud, " +
           points +
           "\n"
           "  -delay US        microseconds from one frame to the next, 0..10000000\n"
           "                   (default 20000: 50 frames a second, about 20 s a shape);\n"
           "                   0 draws frames as fast as they are made\n"
           "  -fps             show the frame rate at the top left, twice a second\n"
           "  -root            draw on the root window, the frame centred on every monitor\n"
           "                   (inside the window of $XSCREENSAVER_WINDOW when that is set)\n"
           "  -window-id ID    draw on the window ID, decimal or 0x hexadecimal\n"
           "  -window          a 480 x 480 window of its own, times the zoom, on X11 or\n"
           "                   Wayland, whatever $XSCREENSAVER_WINDOW says\n"
           "  -display NAME    the X display (default $DISPLAY)\n"
           "  -zoom N|auto     each pixel of the frame an N x N block, 1..8; auto, the\n"
           "                   default, the desktop's scale rounded down: on X11 Xft.dpi\n"
           "                   over 96, else each monitor's density over 96 dots an inch,\n"
           "                   on Wayland each output's scale (1.5 gives 1); where N does\n"
           "                   not fit, the largest that does\n"
           "  -wayland         a Wayland client, covering every output\n"
           "  -wayland-role R  a Wayland client whose surfaces take role R: overlay, above\n"
           "                   every window and panel (the layer shell), or fullscreen, a\n"
           "                   full-screen window (xdg-shell); without it, overlay where\n"
           "                   the compositor offers it\n"
           "  -help, --help    show this text and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "Without -window-id the program draws on the window $XSCREENSAVER_WINDOW names,\n"
           "as XScreenSaver and xsecurelock hand it over; without that and -root, or with\n"
           "-window, in a 480 x 480 window of its own, which q or Escape closes. In a window\n"
           "smaller than the frame the frame is shrunk to the window's height, every point\n"
           "white. Started in a Wayland session ($WAYLAND_DISPLAY set) with none of\n"
           "-window-id, $XSCREENSAVER_WINDOW, -root and -display, or with -wayland, it\n"
           "covers every output until a key, a button or an ending signal; with -window\n"
           "there it shows a normal window instead, 480 x 480 of the output's pixels, which\n"
           "a key, a button or closing it ends. As the lock screen's background under\n"
           "swaylock-plugin it draws on the connection in $WAYLAND_SOCKET, only on the\n"
           "output $SWAYLOCK_PLUGIN_OUTPUT_NAME names when that is set, and ends with\n"
           "status 0 when the locker closes that connection.\n"
           "\n"
           "For tests and pictures:\n"
           "  -frame F         start at frame F of the cycle, 0..4294967295 (default 0)\n"
           "  -ticks T         the millisecond tick count of the first frame, decimal or 0x\n"
           "                   hexadecimal (default the system's); it sets the turn\n"
           "  -still           draw the first frame only, and keep showing it\n"
           "  -count K         end after K frames, 1..4294967295\n"
           "  -tick-step MS    each frame's tick count MS after the one before, instead of\n"
           "                   the time it starts at, as render-frames counts them\n"
           "\n"
           "Options take one dash or two, and each may be given once. On a bad option one\n"
           "line goes to stderr and the exit status is 2. SIGTERM, SIGINT and SIGHUP end the\n"
           "program with status 0.\n";
}

// PELLINSCR_VERSION has to be a string literal, because it is joined to its neighbours by the
// compiler.
std::string SaverVersionText() { return "pellinscr " PELLINSCR_VERSION "\n"; }

// Returns 0 for text that is no window id, which can't be confused with a real answer because the
// range read starts at 1. Blanks are trimmed at both ends first: " 0x2c00001 " gives 46137345,
// while "0" and "" give 0. The text must not be null.
std::uint32_t ParseWindowId(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    std::string word = text;
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
    std::uint32_t id = 0;
    return ReadNumber(word.c_str(), true, 1, U32Max, id) == NumberError::None ? id : 0;
}

// The order of the tests is the precedence: -window-id, then the window handed over unless -window
// was given, then -root, then a window of its own. So a window handed over wins over -root. On
// failure `error` is set and `target` is left as it was.
bool ChooseTarget(const SaverOptions& options, const char* handedOver, DrawTarget& target,
                  std::string& error) {
    if (options.windowId != 0) {
        target = {TargetKind::GivenWindow, options.windowId};
        return true;
    }
    // An unset and an empty variable both count as no window handed over. One that is set but
    // unreadable is an error, not a reason to fall through to another window.
    if (!options.window && handedOver != nullptr && *handedOver != '\0') {
        const std::uint32_t id = ParseWindowId(handedOver);
        if (id == 0) {
            error = "XSCREENSAVER_WINDOW: " + QuoteWord(handedOver) + " is not a window id";
            return false;
        }
        target = {TargetKind::GivenWindow, id};
        return true;
    }
    target = {options.root ? TargetKind::Root : TargetKind::OwnWindow, 0};
    return true;
}

std::string DisplayOpenError(const char* name) {
    if (*name == '\0') return "no display to open: DISPLAY is not set";
    return "cannot open the display " + QuoteWord(name);
}

// An explicit -wayland or -wayland-role decides at once, whatever the environment holds. Otherwise
// a Wayland session is used only when nothing points to X11: with waylandDisplay "wayland-0" and a
// window handed over the answer is false, but adding -window makes it true, since that option sets
// the handed window aside.
bool UsesWayland(const SaverOptions& options, const char* waylandDisplay, const char* handedOver) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    const bool x11Asked = options.root || options.windowId != 0 || !options.display.empty() ||
                          (!options.window && set(handedOver));
    return options.wayland || options.role != WaylandRole::Any ||
           (set(waylandDisplay) && !x11Asked);
}

// An empty string means that there is something to try, not that a connection will succeed.
// -wayland, -wayland-role and -display pass even with both names unset. -root and -window-id do
// not, because they say which window to use but not on which display.
std::string NoDisplayError(const SaverOptions& options, const char* display,
                           const char* waylandDisplay) {
    const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
    if (set(display) || set(waylandDisplay) || !options.display.empty() || options.wayland ||
        options.role != WaylandRole::Any)
        return "";
    return "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// The two "given" flags travel with their numbers, so that a first tick count or a step of 0 stays
// distinct from none. The first frame is not part of the pace and has to be taken from the options
// separately.
PaceSettings PaceOf(const SaverOptions& options) {
    PaceSettings pace;
    pace.delay = options.delay;
    pace.still = options.still;
    pace.count = options.count;
    pace.readout = options.fps;
    pace.readoutPeriod = ReadoutPeriod;
    pace.ticksGiven = options.ticksGiven;
    pace.firstTicks = options.firstTicks;
    pace.tickStepGiven = options.tickStepGiven;
    pace.tickStep = options.tickStep;
    return pace;
}
