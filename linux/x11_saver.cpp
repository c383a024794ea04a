// The Linux saver's run on X11: its window, its events, the pace of its frames and its end.
#include "linux/x11_saver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/format_decimal.h"
#include "common/fps_text.h"
#include "common/frame_parts.h"
#include "common/icon.h"
#include "common/saver_settings.h"
#include "linux/ending_signals.h"
#include "linux/frame_placement.h"
#include "linux/saver_renderer.h"
#include "linux/x11_image.h"
#include "linux/x_errors.h"
#include "render/frame.h"
#include "render/scene.h"

namespace {

// ---------------------------------------------------------------------------------------------
// State of the run

Display* display = nullptr;
Window window = 0;            // the window drawn on
bool ownWindow = false;       // made by the program, and destroyed by it at the end
bool clearRootAtEnd = false;  // the root window, asked for with -root: its background comes back
bool onRoot = false;          // a root window, laid out by its monitors
bool monitorsKnown = false;   // the server tells the monitors (RandR 1.5)
int randrEventBase = -1;
Atom protocolsAtom = None, deleteAtom = None;
std::int32_t windowWidth = 0, windowHeight = 0;

GC gc = nullptr;
XFontStruct* readoutFont = nullptr;
unsigned long blackPixel = 0, readoutPixel = 0;
bool showReadout = false;  // -fps, once the first rate is known

FramePlacement placement = {};
std::vector<std::uint32_t> shrunkPicture;
const std::uint32_t* frame = nullptr;  // the last frame built: in the image, or to be written there
bool frameShown = false;               // and it has been sent
// The image holds the last frame shown unscaled, so that a new frame need only change the pixels
// where the two differ, those either of them lit, and send only the part that holds them, when
// the renderer listed them all.
bool imageHoldsFrame = false;
bool changesListed = false;
std::vector<std::uint32_t> unlitPixels;    // those the frame before lit, to write black
const std::uint32_t* litPixels = nullptr;  // those the last frame lit, the renderer's own list
std::int32_t litPixelCount = 0;
FrameParts litParts, changedParts;  // the parts that hold the last frame's pixels, and both frames'

// Nobody can see the window: no frame is built meanwhile.
bool unmapped = false;    // the window, or one it lies in, is not on the screen
bool obscured = false;    // other windows cover all of it
bool displayOff = false;  // the display's power is not on (DPMS)
bool powerKnown = false;  // the server tells the display's power state
std::uint64_t nextPowerCheck = 0;

bool layoutDue = true;      // the window's size or the monitors have changed
bool repaintDue = true;     // part of the window lost its picture: black around the frame again
bool endRequested = false;  // the user closed the window, or it was destroyed

// How long an event may wait to be read: a wait no longer than this is for the time alone, and
// the connection is read when it ends. Between frames the server has only one thing to say, that
// it has read the image, and waking for it as well as for the next frame would double the
// wake-ups; a key, a close or an exposure is then taken at the next frame, in 20 ms at the
// default delay.
constexpr std::int64_t EventLatency = 50000;  // microseconds

// Waits until `timeout` microseconds pass (no limit when negative) or an ending signal comes, and
// when the wait is longer than EventLatency, until the X server has something to say.
void WaitForX(std::int64_t timeout) {
    XFlush(display);
    if (XEventsQueued(display, QueuedAlready) > 0) return;
    const bool timeAlone = timeout >= 0 && timeout <= EventLatency;
    WaitForReading(timeAlone ? -1 : ConnectionNumber(display), timeout);
}

// ---------------------------------------------------------------------------------------------
// The window

// The events the program follows on the window it draws on; on its own window, keys too.
constexpr long WindowEvents = ExposureMask | StructureNotifyMask | VisibilityChangeMask;

// How often the display's power state is asked for, since the server tells no change of it.
constexpr std::uint64_t PowerCheckPeriod = 1000000;  // microseconds

// Gives the window the program's icon, at each of its sizes: _NET_WM_ICON holds width, height and
// the pixels as 0xAARRGGBB, one to a long as Xlib passes 32-bit properties.
void SetIcon(Window target) {
    std::vector<unsigned long> icon;
    for (int size : IconSizes) {
        icon.push_back(static_cast<unsigned long>(size));
        icon.push_back(static_cast<unsigned long>(size));
        for (std::uint8_t level : DrawIcon(size))
            icon.push_back(level == 0 ? 0 : 0xFF000000ul | level * 0x111111ul);
    }
    XChangeProperty(display, target, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

// A 480 x 480 window, black, titled, with the program's icon, that the window manager's close
// button asks to close.
Window MakeOwnWindow() {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, screen);
    window = XCreateWindow(display, RootWindow(display, screen), 0, 0, FrameSize, FrameSize, 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(display, window, "PellinScr");
    char name[] = "pellinscr", className[] = "PellinScr";
    XClassHint hint = {name, className};
    XSetClassHint(display, window, &hint);
    SetIcon(window);
    protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteAtom, 1);
    ownWindow = true;
    return window;
}

// Takes the window of the given id, the program's own, another program's or the root window, and
// follows the given events on it.
bool TakeWindow(Window id, long events, XWindowAttributes& attributes) {
    BeginErrorCatch(display);
    // Followed before its state is read, so that no change of it after the reading is missed.
    // Another owner's events stay as they are: each client's selection is its own.
    XSelectInput(display, id, events);
    const Status found = XGetWindowAttributes(display, id, &attributes);
    if (EndErrorCatch(display) || found == 0) {
        std::fprintf(stderr, "pellinscr: there is no window 0x%lx on the display\n", id);
        return false;
    }
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "pellinscr: window 0x%lx is input-only: nothing can be drawn on it\n",
                     id);
        return false;
    }
    window = id;
    windowWidth = attributes.width;
    windowHeight = attributes.height;
    unmapped = attributes.map_state == IsUnmapped;
    onRoot = id == attributes.root;
    return true;
}

// Opens the target and makes the frame's image in the format of its visual.
bool OpenTarget(const DrawTarget& target) {
    const int screen = DefaultScreen(display);
    XWindowAttributes attributes = {};
    switch (target.kind) {
        case TargetKind::OwnWindow:
            if (!TakeWindow(MakeOwnWindow(), WindowEvents | KeyPressMask, attributes)) return false;
            // Mapped once its events are followed, so that its first exposure is seen.
            XMapWindow(display, window);
            break;
        case TargetKind::Root:
            if (!TakeWindow(RootWindow(display, screen), WindowEvents, attributes)) return false;
            clearRootAtEnd = true;
            break;
        case TargetKind::GivenWindow:
            if (!TakeWindow(target.window, WindowEvents, attributes)) return false;
            break;
    }
    WatchWindow(window);

    int errorBase = 0, major = 0, minor = 0;
    if (onRoot && XRRQueryExtension(display, &randrEventBase, &errorBase) &&
        XRRQueryVersion(display, &major, &minor)) {
        monitorsKnown = major > 1 || (major == 1 && minor >= 5);
        XRRSelectInput(
            display, window,
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        randrEventBase = -1;
    }

    int dpmsEvent = 0, dpmsError = 0;
    powerKnown = DPMSQueryExtension(display, &dpmsEvent, &dpmsError) && DPMSCapable(display);
    blackPixel = PixelOf(display, attributes.visual, attributes.colormap, 0, 0, 0);
    readoutPixel = PixelOf(display, attributes.visual, attributes.colormap, ReadoutRed,
                           ReadoutGreen, ReadoutBlue);
    gc = XCreateGC(display, window, 0, nullptr);
    readoutFont = XLoadQueryFont(display, "fixed");
    if (readoutFont != nullptr) XSetFont(display, gc, readoutFont->fid);
    if (!CreateFrameImage(display, attributes.visual, attributes.depth, attributes.colormap)) {
        std::fprintf(stderr, "pellinscr: no image can be made for the window's visual\n");
        return false;
    }
    return true;
}

void CloseTarget() {
    DestroyFrameImage();
    if (readoutFont != nullptr) XFreeFont(display, readoutFont);
    if (gc != nullptr) XFreeGC(display, gc);
    const bool gone = WatchedWindowGone() || window == 0;
    if (ownWindow && !gone) XDestroyWindow(display, window);
    if (clearRootAtEnd) XClearWindow(display, window);
    XCloseDisplay(display);
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

std::vector<RootMonitor> ReadMonitors() {
    std::vector<RootMonitor> monitors;
    if (!monitorsKnown) return monitors;
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, window, True, &count);
    for (int m = 0; m < count; ++m) {
        monitors.push_back(
            {info[m].x, info[m].y, info[m].width, info[m].height, info[m].primary != 0});
    }
    if (info != nullptr) XRRFreeMonitors(info);
    return monitors;
}

void LayOut() {
    if (onRoot) {
        XWindowAttributes root = {};
        if (XGetWindowAttributes(display, window, &root)) {
            windowWidth = root.width;
            windowHeight = root.height;
        }
        const std::vector<RootMonitor> monitors = ReadMonitors();
        placement = PlaceOnRoot(windowWidth, windowHeight, monitors.data(),
                                static_cast<int>(monitors.size()));
    } else {
        placement = PlaceInWindow(windowWidth, windowHeight);
    }
    if (placement.shrunk)
        shrunkPicture.resize(static_cast<std::size_t>(placement.side * placement.side));
    layoutDue = false;
    repaintDue = true;
}

XRectangle Rectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
            static_cast<unsigned short>(height)};
}

// Fills the window black everywhere but where the frame goes.
void PaintAroundFrame() {
    Region around = XCreateRegion();
    XRectangle whole = Rectangle(0, 0, windowWidth, windowHeight);
    XUnionRectWithRegion(&whole, around, around);
    std::vector<XRectangle> shown;
    if (placement.shrunk) {
        shown.push_back(Rectangle(placement.x, placement.y, placement.side, placement.side));
    } else {
        for (int k = 0; k < placement.layout.blitCount; ++k) {
            const FrameBlit& b = placement.layout.blits[k];
            shown.push_back(Rectangle(b.x, b.y, b.width, b.height));
        }
    }
    for (XRectangle& part : shown) {
        Region piece = XCreateRegion();
        XUnionRectWithRegion(&part, piece, piece);
        XSubtractRegion(around, piece, around);
        XDestroyRegion(piece);
    }
    XSetRegion(display, gc, around);
    XSetForeground(display, gc, blackPixel);
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(windowWidth),
                   static_cast<unsigned>(windowHeight));
    XSetClipMask(display, gc, None);
    XDestroyRegion(around);
}

void DrawReadout() {
    if (!showReadout || readoutFont == nullptr) return;
    XSetForeground(display, gc, readoutPixel);
    XSetBackground(display, gc, blackPixel);
    // The readout's corner is the top left of its text, as on Windows; X draws from the baseline.
    XDrawImageString(display, window, gc, placement.layout.readoutX,
                     placement.layout.readoutY + readoutFont->ascent, numberText + FpsTextStart,
                     FpsTextLength);
}

bool RunEnded();
void HandlePendingEvents();

// Waits until the server has read the image for every put so far (or the run ends), so that the
// image can be written again. Meanwhile the program has built the next frame.
void WaitForImage() {
    while (FrameImageBusy() && !RunEnded()) {
        HandlePendingEvents();
        if (FrameImageBusy() && !RunEnded()) WaitForX(-1);
    }
}

// Sends what the monitors' copies of the frame hold of the parts. Only the last put asks the
// server to tell when it has read the image.
void PutParts(const FrameParts& parts) {
    struct Put {
        const FrameBlit* blit;
        FramePart part;
    };
    Put puts[MaxMonitors * Bands];
    int count = 0;
    for (int k = 0; k < placement.layout.blitCount; ++k) {
        const FrameBlit& b = placement.layout.blits[k];
        for (const FramePart& band : parts.band) {
            const FramePart part = ShownOn(b, band);
            if (part.left < part.right && part.top < part.bottom) puts[count++] = {&b, part};
        }
    }
    for (int k = 0; k < count; ++k) {
        const FrameBlit& b = *puts[k].blit;
        const FramePart& p = puts[k].part;
        PutFrameImage(window, gc, p.left, p.top, b.x + p.left - b.frameX, b.y + p.top - b.frameY,
                      p.right - p.left, p.bottom - p.top, k == count - 1);
    }
}

// Shows the last frame built: unscaled on every monitor's part, or shrunk into its square. A new
// frame that differs from the one the image holds only in listed pixels has just those written,
// and only the part that holds them sent; a repaint sends the whole frame.
void ShowFrame() {
    WaitForImage();
    if (RunEnded()) return;
    const bool whole = repaintDue;
    if (repaintDue) PaintAroundFrame();
    repaintDue = false;
    if (frame == nullptr) return;
    if (placement.shrunk) {
        ShrinkFrame(frame, placement.side, shrunkPicture.data());
        FillFrameImage(shrunkPicture.data(), placement.side, placement.side);
        PutFrameImage(window, gc, 0, 0, placement.x, placement.y, placement.side, placement.side,
                      true);
        imageHoldsFrame = false;
    } else {
        const bool partial = !whole && !frameShown && imageHoldsFrame && changesListed;
        if (!frameShown && frame != FrameImagePixels()) {
            if (partial) {
                UpdateFrameImage(frame, unlitPixels.data(), unlitPixels.size(), litPixels,
                                 static_cast<std::size_t>(litPixelCount));
            } else {
                FillFrameImage(frame + (FrameSize - 1) * FrameSize, -FrameSize, FrameSize);
            }
        }
        imageHoldsFrame = true;
        PutParts(partial ? changedParts : WholeFrame);
    }
    frameShown = true;
    DrawReadout();
    XFlush(display);
}

// Builds the next frame, with the shading of the window it is shown in, and notes the pixels
// where it may differ from the one before: those the renderer listed for either. Shown unscaled,
// it is drawn straight into the image where the image's pixels are the frame's own, once the
// server has read the last one from it.
void BuildFor(std::uint32_t ticks) {
    std::uint32_t* const intoImage = placement.shrunk ? nullptr : FrameImagePixels();
    if (intoImage != nullptr) WaitForImage();
    DrawFramesInto(intoImage);
    std::int32_t count = 0;
    const std::uint32_t* before = ListedPixels(count);
    changesListed = before != nullptr;
    if (intoImage == nullptr) unlitPixels.assign(before, before + count);
    UseShading(placement.shrunk);
    frame = BuildNextFrame(ticks);
    litPixels = ListedPixels(litPixelCount);
    changesListed = changesListed && litPixels != nullptr;
    const FrameParts lastParts = litParts;
    litParts = PartsHolding(litPixels, litPixelCount,
                            intoImage != nullptr ? FrameRows::TopDown : FrameRows::BottomUp);
    changedParts = Union(lastParts, litParts);
    frameShown = false;
}

// ---------------------------------------------------------------------------------------------
// Events

void OnConfigure(const XConfigureEvent& event) {
    if (event.window != window) return;
    if (event.width != windowWidth || event.height != windowHeight) layoutDue = true;
    windowWidth = event.width;
    windowHeight = event.height;
}

void OnDestroy(const XDestroyWindowEvent& event) {
    if (event.window != window) return;
    endRequested = true;
    window = 0;
}

void OnKeyPress(XKeyEvent& event) {
    char text[8] = {};
    KeySym key = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &key, nullptr);
    if (key == XK_Escape || (length == 1 && (text[0] == 'q' || text[0] == 'Q')))
        endRequested = true;
}

void OnClientMessage(const XClientMessageEvent& event) {
    if (ownWindow && event.message_type == protocolsAtom &&
        static_cast<Atom>(event.data.l[0]) == deleteAtom) {
        endRequested = true;
    }
}

void HandleEvent(XEvent& event) {
    switch (event.type) {
        case MapNotify:
            if (event.xmap.window == window) unmapped = false;
            return;
        case UnmapNotify:
            if (event.xunmap.window == window) unmapped = true;
            return;
        case VisibilityNotify:
            if (event.xvisibility.window == window)
                obscured = event.xvisibility.state == VisibilityFullyObscured;
            return;
        case ConfigureNotify:
            OnConfigure(event.xconfigure);
            return;
        case Expose:
            // Some of the window is on show, whatever was said of it before.
            repaintDue = true;
            unmapped = obscured = false;
            return;
        case DestroyNotify:
            OnDestroy(event.xdestroywindow);
            return;
        case KeyPress:
            OnKeyPress(event.xkey);
            return;
        case ClientMessage:
            OnClientMessage(event.xclient);
            return;
        default:
            break;
    }
    if (event.type == FrameImageReadEvent()) {
        FrameImageRead();
        return;
    }
    if (randrEventBase >= 0 && (event.type == randrEventBase + RRScreenChangeNotify ||
                                event.type == randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        layoutDue = true;
    }
}

// Reads the connection once and handles every event it brought, and any that earlier replies
// brought with them.
void HandlePendingEvents() {
    XEventsQueued(display, QueuedAfterReading);
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        HandleEvent(event);
    }
}

bool RunEnded() {
    return EndSignalled() || endRequested || WatchedWindowGone() || XRequestFailed();
}

// Asks for the display's power state once a period, where the server tells it.
void CheckPower(std::uint64_t now) {
    if (!powerKnown || now < nextPowerCheck) return;
    nextPowerCheck = now + PowerCheckPeriod;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    displayOff = DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
}

// Whether nobody can see what the program draws.
bool Unseen() {
    return unmapped || obscured || displayOff;
}

// ---------------------------------------------------------------------------------------------
// The frames

void RunFrames(const SaverOptions& options) {
    const std::uint64_t start = NowMicros();
    const std::uint32_t startTicks = TickCount(start);
    lastFpsTicks = startTicks;
    std::uint64_t nextFrame = start, nextReadout = start + ReadoutPeriod;
    std::uint32_t framesShown = 0;
    bool builtShrunk = false;

    while (true) {
        HandlePendingEvents();
        if (RunEnded()) return;
        const std::uint64_t now = NowMicros();
        if (layoutDue) {
            LayOut();
            // A frame drawn into the image runs top-down and cannot be shrunk: the next one is
            // built at once, for the window's new size.
            if (placement.shrunk && frame != nullptr && frame == FrameImagePixels())
                nextFrame = now;
        }
        CheckPower(now);
        if (Unseen() && !options.still) {
            // No frame while nobody can see one; the next follows at once when somebody can.
            nextFrame = now;
        } else if (options.still) {
            // The one frame, built again only when the window's kind of shading changes.
            if (frame == nullptr || builtShrunk != placement.shrunk) {
                SeekRenderer(options.firstFrame);
                BuildFor(FrameTickCount(options, startTicks, 0, startTicks));
                builtShrunk = placement.shrunk;
                ShowFrame();
            } else if (repaintDue) {
                ShowFrame();
            }
        } else if (now >= nextFrame) {
            // The next frame starts the delay after this one started, however long this one takes.
            nextFrame = now + options.delay;
            framesSinceFps.fetch_add(1);
            BuildFor(FrameTickCount(options, startTicks, framesShown, TickCount(now)));
            ShowFrame();
            ++framesShown;
            if (options.count != 0 && framesShown == options.count) return;
        } else if (repaintDue) {
            ShowFrame();
        }
        if (options.fps && now >= nextReadout) {
            UpdateFpsText(TickCount(now));
            nextReadout = now + ReadoutPeriod;
            showReadout = true;
            DrawReadout();
        }

        // Until the next frame, readout or power check, whichever comes first; with none due, until
        // the window's next event.
        const std::uint64_t after = NowMicros();
        std::int64_t wait = -1;
        const auto sooner = [&](std::uint64_t due) {
            const std::int64_t until = due > after ? static_cast<std::int64_t>(due - after) : 0;
            wait = wait < 0 ? until : std::min(wait, until);
        };
        if (!options.still && !Unseen()) sooner(nextFrame);
        if (!options.still && powerKnown) sooner(nextPowerCheck);
        if (options.fps) sooner(nextReadout);
        WaitForX(wait);
    }
}

}  // namespace

int RunSaver(const SaverOptions& options, const DrawTarget& target) {
    SetUpEndingSignals();
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    display = XOpenDisplay(name);
    if (display == nullptr) {
        std::fprintf(stderr, "pellinscr: %s\n", DisplayOpenError(XDisplayName(name)).c_str());
        return 1;
    }
    InstallXErrorHandlers();
    if (!OpenTarget(target)) {
        CloseTarget();
        return 1;
    }
    StartRenderer(options.points, options.firstFrame);
    RunFrames(options);
    ReleaseRenderer();
    const bool failed = XRequestFailed();
    CloseTarget();
    return failed ? 1 : 0;
}
