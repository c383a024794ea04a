// The Linux saver's command line and the choice of the window it draws on: pure functions of the
// arguments and of the XSCREENSAVER_WINDOW value, so that they build and are tested anywhere.
#pragma once

#include <cstdint>
#include <string>

#include "common/saver_pace.h"
#include "common/saver_settings.h"

// The delay the program accepts, and the pace it keeps without -delay; the points are the
// saver's own range (common/saver_settings.h).
inline constexpr std::uint32_t DefaultDelay = 20000;  // microseconds: 50 frames a second
inline constexpr std::uint32_t MaxDelay = 10000000;   // ten seconds a frame
// Microseconds from one frame-rate readout to the next, with -fps.
inline constexpr std::uint64_t ReadoutPeriod = std::uint64_t{ReadoutPeriodMs} * 1000;

// The kind of surface the Wayland saver shows: on each output a layer-shell surface on the
// overlay layer where the compositor offers one, else an xdg-shell full-screen window (Any), or
// the one asked for; or, with -window, one xdg-shell window of the frame's size (Window).
enum class WaylandRole { Any, Overlay, FullScreen, Window };

// The zoom of -zoom auto: the desktop's own scale, rounded down to a whole number.
inline constexpr std::uint32_t AutoZoom = 0;

struct SaverOptions {
    std::uint32_t points = DefaultSaverPoints;
    std::uint32_t delay = DefaultDelay;  // microseconds from the start of a frame to the next
    bool fps = false;                    // the frame-rate readout
    bool root = false;                   // the (virtual) root window
    bool window = false;                 // -window: a window of its own, on X11 or Wayland
    std::uint32_t windowId = 0;          // -window-id; 0 when not given
    std::string display;                 // -display; empty for $DISPLAY
    std::uint32_t firstFrame = 0;        // frame index of the first frame shown
    std::uint32_t firstTicks = 0;        // tick count of the first frame, when ticksGiven
    bool ticksGiven = false;             // else the first frame takes the system's tick count
    bool still = false;                  // draw the first frame only, and keep showing it
    std::uint32_t count = 0;             // frames to draw before ending; 0 for no end
    std::uint32_t tickStep = 0;  // tick count from one frame to the next, when tickStepGiven
    bool tickStepGiven = false;  // else each frame takes the time it starts at
    bool wayland = false;        // a Wayland client, whatever else is set
    WaylandRole role = WaylandRole::Any;  // -wayland-role; asked for, it makes a Wayland client
    std::uint32_t zoom = AutoZoom;        // -zoom: pixels a side of each frame pixel, or AutoZoom

    bool operator==(const SaverOptions&) const = default;
};

enum class SaverParse { Run, Help, Version, Error };

struct SaverParseResult {
    SaverParse status = SaverParse::Error;
    SaverOptions options;
    std::string error;  // one line without a newline, set when status is Error
};

// Reads argv[1..argc-1]. Every option is written with one dash or two, as XScreenSaver's hacks
// take them, and may be given once; the first problem found is reported.
SaverParseResult ParseSaverCommandLine(int argc, const char* const argv[]);

// The --help text, ending in a newline.
std::string SaverUsageText();

// The --version text, "pellinscr" and the project's version, ending in a newline.
std::string SaverVersionText();

// Reads a window id written in decimal or 0x hexadecimal, 1 to 0xFFFFFFFF, with nothing else
// around it but blanks. Returns 0 when the text is no such number.
std::uint32_t ParseWindowId(const char* text);

enum class TargetKind { OwnWindow, GivenWindow, Root };

struct DrawTarget {
    TargetKind kind;
    std::uint32_t window;  // the given window's id; 0 otherwise
};

// Where the program draws: the window of -window-id; a window of the program's own with -window;
// else the one XSCREENSAVER_WINDOW names (`handedOver`, null or empty when unset), which is what
// -root means under XScreenSaver and xsecurelock, since their hacks are started with -root inside
// the window they hand over; else the root window with -root; else a window of the program's own. A handed-over value that is no
// window id is an error, told in `error`.
bool ChooseTarget(const SaverOptions& options, const char* handedOver, DrawTarget& target,
                  std::string& error);

// Whether the program is a Wayland client: with -wayland or -wayland-role, or when it was started
// in a Wayland session (`waylandDisplay`: WAYLAND_DISPLAY, or WAYLAND_SOCKET where the program
// that started it handed over a connection; null or empty when unset) and was given none of the
// X11 ways to a window: -window-id, XSCREENSAVER_WINDOW (`handedOver`, not read with -window),
// -root or -display.
bool UsesWayland(const SaverOptions& options, const char* waylandDisplay, const char* handedOver);

// The line that says there is no display of either kind to draw on: neither `display` (DISPLAY)
// nor `waylandDisplay` (as for UsesWayland) set, and none of -display, -wayland and -wayland-role
// given (null or empty counts as unset). Empty when there is one to try.
std::string NoDisplayError(const SaverOptions& options, const char* display,
                           const char* waylandDisplay);

// The pace the options ask for: -delay, -still, -count, -fps, -ticks and -tick-step.
PaceSettings PaceOf(const SaverOptions& options);

// The line that says why the display `name` (as Xlib resolves it: empty when DISPLAY is unset and
// no -display was given) could not be opened.
std::string DisplayOpenError(const char* name);
