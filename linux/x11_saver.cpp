// The Linux saver's run on X11: its window, its events, the pace of its frames and its end.
#include "linux/x11_saver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <X11/extensions/dpms.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/format_decimal.h"
#include "common/fps_text.h"
#include "common/frame_parts.h"
#include "common/frame_picture.h"
#include "common/icon.h"
#include "common/readout_glyphs.h"
#include "common/saver_pace.h"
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

// Everything the run holds, from the display opened to its close: made by RunSaver and handed to
// each function below that reads or changes it.
struct X11Run {
    Display* display = nullptr;
    Window window = 0;            // the window drawn on
    bool ownWindow = false;       // made by the program, and destroyed by it at the end
    bool clearRootAtEnd = false;  // the root window, from -root: its background comes back
    bool onRoot = false;          // a root window, laid out by its monitors
    bool monitorsKnown = false;   // the server tells the monitors (RandR 1.5)
    int randrEventBase = -1;
    Atom protocolsAtom = None, deleteAtom = None;
    std::int32_t windowWidth = 0, windowHeight = 0;
    std::uint32_t zoomAsked = AutoZoom;  // -zoom
    const char* xftDpi = nullptr;        // the desktop's Xft.dpi resource, null when not set

    GC gc = nullptr;
    XFontStruct* readoutFont = nullptr;
    unsigned long blackPixel = 0, readoutPixel = 0;
    bool showReadout = false;  // -fps, once the first rate is known

    SaverRenderer* renderer = nullptr;  // while the frames run
    FrameImage image;                   // what frames reach the server through
    Visual* visual = nullptr;           // the window's, for which the image is made
    int depth = 0;
    Colormap colormap = None;
    FramePlacement placement = {};
    // The image holds the frame at each zoom it sends, side by side from the left in rising
    // order, at the top: zoomLeft[z] is where the frame at zoom z starts, -1 for a zoom it does
    // not send. Frames at zoom 1 alone make the image 480 x 480, the frame's own size.
    std::array<std::int32_t, MaxZoom + 1> zoomLeft = {};
    // With RENDER the server enlarges the frame, so that a zoom costs the program and the
    // connection nothing: the image holds the frame at zoom 1 alone, its parts go into a pixmap
    // of that size too, and each copy at a larger zoom is drawn from the pixmap through a picture
    // that shows it that many times its size, each pixel a block (the nearest filter). Without
    // RENDER, or with no format of it for the window's visual, the image holds every zoom.
    XRenderPictFormat* renderFormat = nullptr;  // the window's visual's
    int renderError = 0;                        // RENDER's first error code
    Picture windowPicture = None;
    Pixmap framePixmap = None;                           // while a copy is enlarged from it
    std::array<Picture, MaxZoom + 1> zoomPictures = {};  // None for a zoom not drawn from it
    std::vector<std::uint32_t> shrunkPicture;
    // The last frame built, in the image or to be written there, and whether it has been sent.
    const std::uint32_t* frame = nullptr;
    bool frameShown = false;
    const std::uint32_t* litPixels = nullptr;  // those the last frame lit, the renderer's own list
    std::int32_t litPixelCount = 0;
    FrameParts litParts;  // the parts that hold them
    // A new frame need only change the pixels where it and the image's differ, those either of
    // them lit, and send only the parts that hold them, when the renderer listed them all: what
    // the image holds of the frame at zoom 1 where the frame is written into it (the renderer
    // keeps the image itself where it draws straight into it), and what the window was last sent
    // of the frame unscaled. Enlarged in the image, the parts sent are copied there whole, from
    // the frame: a few runs of memory written in order, where a block for each pixel lit would
    // be scattered over an image too large for the cache.
    FramePicture imageHolds;
    ShownFrame windowShows;
    bool windowShowsFrame = false;  // unscaled: not shrunk since

    // Nobody can see the window: no frame is built meanwhile.
    bool unmapped = false;    // the window, or one it lies in, is not on the screen
    bool obscured = false;    // other windows cover all of it
    bool displayOff = false;  // the display's power is not on (DPMS)
    bool powerKnown = false;  // the server tells the display's power state
    std::uint64_t nextPowerCheck = 0;

    bool layoutDue = true;      // the window's size or the monitors have changed
    bool repaintDue = true;     // part of the window lost its picture: black around the frame again
    bool endRequested = false;  // the user closed the window, or it was destroyed
};

// How long an event may wait to be read: a wait no longer than this is for the time alone, and
// the connection is read when it ends. Between frames the server has only one thing to say, that
// it has read the image, and waking for it as well as for the next frame would double the
// wake-ups; a key, a close or an exposure is then taken at the next frame, in 20 ms at the
// default delay.
constexpr std::int64_t EventLatency = 50000;  // microseconds

// Waits until `timeout` microseconds pass (no limit when negative) or an ending signal comes, and
// when the wait is longer than EventLatency, until the X server has something to say.
void WaitForX(Display* display, std::int64_t timeout) {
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
void SetIcon(Display* display, Window target) {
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

std::vector<RootMonitor> ReadMonitors(const X11Run& run);

// The zoom wanted for the frame in a window: the one asked for, or the desktop's, from Xft.dpi or
// else the size in millimetres of the monitor the window's middle lies on (of the primary monitor
// for the program's own window, before it is placed), or of the screen when no monitor is known
// there.
std::int32_t WindowZoom(const X11Run& run) {
    if (run.zoomAsked != AutoZoom) return static_cast<std::int32_t>(run.zoomAsked);
    Display* const display = run.display;
    const int screen = DefaultScreen(display);
    const std::vector<RootMonitor> monitors = ReadMonitors(run);
    int x = 0, y = 0;
    Window child = None;
    const bool placed =
        run.window != 0 &&
        XTranslateCoordinates(display, run.window, RootWindow(display, screen), run.windowWidth / 2,
                              run.windowHeight / 2, &x, &y, &child);
    for (const RootMonitor& m : monitors) {
        const bool holds =
            placed ? x >= m.x && x - m.x < m.width && y >= m.y && y - m.y < m.height : m.primary;
        if (holds) return m.zoom;
    }
    return DesktopZoom(run.xftDpi, DisplayWidth(display, screen), DisplayHeight(display, screen),
                       DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
}

// A window of the frame's size at the zoom wanted (or the largest the screen holds), black,
// titled, with the program's icon, that the window manager's close button asks to close.
Window MakeOwnWindow(X11Run& run) {
    Display* const display = run.display;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(display, screen);
    const auto side = static_cast<unsigned>(FrameSize * FittingZoom(DisplayWidth(display, screen),
                                                                    DisplayHeight(display, screen),
                                                                    WindowZoom(run)));
    run.window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, side, side, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(display, run.window, "PellinScr");
    char name[] = "pellinscr", className[] = "PellinScr";
    XClassHint hint = {name, className};
    XSetClassHint(display, run.window, &hint);
    SetIcon(display, run.window);
    run.protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    run.deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, run.window, &run.deleteAtom, 1);
    run.ownWindow = true;
    return run.window;
}

// Takes the window of the given id, the program's own, another program's or the root window, and
// follows the given events on it.
bool TakeWindow(X11Run& run, Window id, long events, XWindowAttributes& attributes) {
    BeginErrorCatch(run.display);
    // Followed before its state is read, so that no change of it after the reading is missed.
    // Another owner's events stay as they are: each client's selection is its own.
    XSelectInput(run.display, id, events);
    const Status found = XGetWindowAttributes(run.display, id, &attributes);
    if (EndErrorCatch(run.display) || found == 0) {
        std::fprintf(stderr, "pellinscr: there is no window 0x%lx on the display\n", id);
        return false;
    }
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "pellinscr: window 0x%lx is input-only: nothing can be drawn on it\n",
                     id);
        return false;
    }
    run.window = id;
    run.windowWidth = attributes.width;
    run.windowHeight = attributes.height;
    run.unmapped = attributes.map_state == IsUnmapped;
    run.onRoot = id == attributes.root;
    return true;
}

// Opens the target and makes the frame's image in the format of its visual.
bool OpenTarget(X11Run& run, const DrawTarget& target) {
    Display* const display = run.display;
    const int screen = DefaultScreen(display);
    XWindowAttributes attributes = {};
    int errorBase = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display, &run.randrEventBase, &errorBase) &&
        XRRQueryVersion(display, &major, &minor)) {
        run.monitorsKnown = major > 1 || (major == 1 && minor >= 5);
    } else {
        run.randrEventBase = -1;
    }
    switch (target.kind) {
        case TargetKind::OwnWindow:
            if (!TakeWindow(run, MakeOwnWindow(run), WindowEvents | KeyPressMask, attributes))
                return false;
            // Mapped once its events are followed, so that its first exposure is seen.
            XMapWindow(display, run.window);
            break;
        case TargetKind::Root:
            if (!TakeWindow(run, RootWindow(display, screen), WindowEvents, attributes))
                return false;
            run.clearRootAtEnd = true;
            break;
        case TargetKind::GivenWindow:
            if (!TakeWindow(run, target.window, WindowEvents, attributes)) return false;
            break;
    }
    WatchWindow(run.window);

    if (run.onRoot && run.randrEventBase >= 0) {
        XRRSelectInput(
            display, run.window,
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }

    int dpmsEvent = 0, dpmsError = 0;
    run.powerKnown = DPMSQueryExtension(display, &dpmsEvent, &dpmsError) && DPMSCapable(display);
    run.blackPixel = PixelOf(display, attributes.visual, attributes.colormap, 0, 0, 0);
    run.readoutPixel = PixelOf(display, attributes.visual, attributes.colormap, ReadoutRed,
                               ReadoutGreen, ReadoutBlue);
    run.gc = XCreateGC(display, run.window, 0, nullptr);
    run.visual = attributes.visual;
    run.depth = attributes.depth;
    run.colormap = attributes.colormap;
    int renderEvent = 0;
    // Version 0.6 brought the transforms and filters.
    if (XRenderQueryExtension(display, &renderEvent, &run.renderError) &&
        XRenderQueryVersion(display, &major, &minor) && (major > 0 || minor >= 6)) {
        run.renderFormat = XRenderFindVisualFormat(display, attributes.visual);
    }
    run.readoutFont = XLoadQueryFont(display, "fixed");
    if (run.readoutFont != nullptr) XSetFont(display, run.gc, run.readoutFont->fid);
    if (!CreateFrameImage(run.image, display, attributes.visual, attributes.depth,
                          attributes.colormap)) {
        std::fprintf(stderr, "pellinscr: no image can be made for the window's visual\n");
        return false;
    }
    return true;
}

void FreeZoomPictures(X11Run& run);

void CloseTarget(X11Run& run) {
    FreeZoomPictures(run);
    DestroyFrameImage(run.image);
    if (run.readoutFont != nullptr) XFreeFont(run.display, run.readoutFont);
    if (run.gc != nullptr) XFreeGC(run.display, run.gc);
    const bool gone = WatchedWindowGone() || run.window == 0;
    if (run.ownWindow && !gone) XDestroyWindow(run.display, run.window);
    if (run.clearRootAtEnd) XClearWindow(run.display, run.window);
    XCloseDisplay(run.display);
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

std::vector<RootMonitor> ReadMonitors(const X11Run& run) {
    std::vector<RootMonitor> monitors;
    if (!run.monitorsKnown) return monitors;
    int count = 0;
    XRRMonitorInfo* info =
        XRRGetMonitors(run.display, DefaultRootWindow(run.display), True, &count);
    for (int m = 0; m < count; ++m) {
        const XRRMonitorInfo& i = info[m];
        const std::int32_t zoom =
            run.zoomAsked != AutoZoom
                ? static_cast<std::int32_t>(run.zoomAsked)
                : DesktopZoom(run.xftDpi, i.width, i.height, i.mwidth, i.mheight);
        monitors.push_back({i.x, i.y, i.width, i.height, i.primary != 0, zoom});
    }
    if (info != nullptr) XRRFreeMonitors(info);
    return monitors;
}

void WaitForImage(X11Run& run);

void FreeZoomPictures(X11Run& run) {
    for (Picture& picture : run.zoomPictures) {
        if (picture != None) XRenderFreePicture(run.display, picture);
        picture = None;
    }
    if (run.framePixmap != None) XFreePixmap(run.display, run.framePixmap);
    run.framePixmap = None;
}

// Makes the pixmap and the pictures through which the server enlarges the frame for the copies
// at zoom 2 or more, `shown` telling which zooms the copies show.
void MakeZoomPictures(X11Run& run, const bool* shown) {
    FreeZoomPictures(run);
    Display* const display = run.display;
    for (std::int32_t zoom = 2; zoom <= MaxZoom; ++zoom) {
        if (!shown[zoom]) continue;
        if (run.framePixmap == None) {
            run.framePixmap = XCreatePixmap(display, run.window, FrameSize, FrameSize,
                                            static_cast<unsigned>(run.depth));
        }
        if (run.windowPicture == None) {
            run.windowPicture =
                XRenderCreatePicture(display, run.window, run.renderFormat, 0, nullptr);
            WatchWindowPicture(run.windowPicture, run.renderError + BadPicture);
        }
        const Picture picture =
            XRenderCreatePicture(display, run.framePixmap, run.renderFormat, 0, nullptr);
        // The picture's pixel (x, y) shows the pixmap's at (x / zoom, y / zoom): each sample is
        // taken at a block's pixel centre, at least 1 / (2 * zoom) of a pixel from the pixmap's
        // pixel edges, far more than the fixed point's rounding of 1 / zoom shifts it.
        const XFixed shrink = XDoubleToFixed(1.0 / zoom);
        XTransform transform = {{{shrink, 0, 0}, {0, shrink, 0}, {0, 0, XDoubleToFixed(1)}}};
        XRenderSetPictureTransform(display, picture, &transform);
        XRenderSetPictureFilter(display, picture, FilterNearest, nullptr, 0);
        run.zoomPictures[static_cast<std::size_t>(zoom)] = picture;
    }
}

// Makes the image hold the frame at each zoom it sends, side by side, made anew when its size
// changes, and the pictures for the zooms the server enlarges. False when no image can be had.
bool HoldZooms(X11Run& run) {
    const ScreenLayout& layout = run.placement.layout;
    bool shown[MaxZoom + 1] = {};
    for (int k = 0; k < layout.blitCount; ++k) shown[layout.blits[k].zoom] = true;
    if (run.renderFormat != nullptr) {
        MakeZoomPictures(run, shown);
        // The image holds the frame the pixmap takes.
        shown[1] = shown[1] || run.framePixmap != None;
        std::fill(shown + 2, shown + MaxZoom + 1, false);
    }
    std::array<std::int32_t, MaxZoom + 1> lefts = {};
    std::int32_t width = 0, height = FrameSize;
    for (std::int32_t zoom = 1; zoom <= MaxZoom; ++zoom) {
        lefts[static_cast<std::size_t>(zoom)] = shown[zoom] ? width : -1;
        if (!shown[zoom]) continue;
        width += FrameSize * zoom;
        height = std::max(height, FrameSize * zoom);
    }
    width = std::max(width, FrameSize);
    // Frames moved within the image are written whole there again, the last one too.
    if (lefts != run.zoomLeft) {
        run.imageHolds.Forget();
        run.frameShown = false;
    }
    run.zoomLeft = lefts;
    XImage* const ximage = run.image.ximage;
    if (ximage != nullptr && ximage->width == width && ximage->height == height) return true;
    // A frame drawn into the old image goes with it, and the next is built at once; one of the
    // program's own is written into the new image, black all over.
    WaitForImage(run);
    if (run.frame != nullptr && run.frame == FrameImagePixels(run.image)) run.frame = nullptr;
    DestroyFrameImage(run.image);
    run.imageHolds.Blank();
    run.frameShown = false;
    return CreateFrameImage(run.image, run.display, run.visual, run.depth, run.colormap, width,
                            height);
}

void LayOut(X11Run& run) {
    if (run.onRoot) {
        XWindowAttributes root = {};
        if (XGetWindowAttributes(run.display, run.window, &root)) {
            run.windowWidth = root.width;
            run.windowHeight = root.height;
        }
        const std::vector<RootMonitor> monitors = ReadMonitors(run);
        run.placement = PlaceOnRoot(run.windowWidth, run.windowHeight, monitors.data(),
                                    static_cast<int>(monitors.size()));
    } else {
        run.placement = PlaceInWindow(run.windowWidth, run.windowHeight, WindowZoom(run));
    }
    if (!HoldZooms(run)) {
        std::fprintf(stderr, "pellinscr: no image can be made for the frame enlarged\n");
        run.endRequested = true;
    }
    if (run.placement.shrunk)
        run.shrunkPicture.resize(static_cast<std::size_t>(run.placement.side * run.placement.side));
    run.layoutDue = false;
    run.repaintDue = true;
}

XRectangle Rectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width),
            static_cast<unsigned short>(height)};
}

// Fills the window black everywhere but where the frame goes.
void PaintAroundFrame(const X11Run& run) {
    const FramePlacement& placement = run.placement;
    Region around = XCreateRegion();
    XRectangle whole = Rectangle(0, 0, run.windowWidth, run.windowHeight);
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
    XSetRegion(run.display, run.gc, around);
    XSetForeground(run.display, run.gc, run.blackPixel);
    XFillRectangle(run.display, run.window, run.gc, 0, 0, static_cast<unsigned>(run.windowWidth),
                   static_cast<unsigned>(run.windowHeight));
    XSetClipMask(run.display, run.gc, None);
    XDestroyRegion(around);
}

// The readout enlarged: the glyphs' cells, each a square `zoom` times their size, dark green on
// a black box, as DrawReadout draws them into a picture.
void DrawReadoutCells(const X11Run& run, int zoom) {
    const int x = run.placement.layout.readoutX, y = run.placement.layout.readoutY;
    const int cell = ReadoutCell * zoom;
    XSetForeground(run.display, run.gc, run.blackPixel);
    XFillRectangle(run.display, run.window, run.gc, x, y,
                   static_cast<unsigned>(FpsTextLength * GlyphAdvance * zoom),
                   static_cast<unsigned>(GlyphHeight * zoom));
    std::vector<XRectangle> lit;
    const char* text = numberText + FpsTextStart;
    for (int k = 0; k < FpsTextLength; ++k) {
        for (int row = 0; row < GlyphRows; ++row) {
            for (int column = 0; column < GlyphColumns; ++column) {
                if (!GlyphCellLit(text[k], column, row)) continue;
                lit.push_back({static_cast<short>(x + k * GlyphAdvance * zoom + column * cell),
                               static_cast<short>(y + row * cell),
                               static_cast<unsigned short>(cell),
                               static_cast<unsigned short>(cell)});
            }
        }
    }
    XSetForeground(run.display, run.gc, run.readoutPixel);
    XFillRectangles(run.display, run.window, run.gc, lit.data(), static_cast<int>(lit.size()));
}

void DrawReadout(const X11Run& run) {
    if (!run.showReadout) return;
    if (run.placement.readoutZoom > 1) {
        DrawReadoutCells(run, run.placement.readoutZoom);
        return;
    }
    if (run.readoutFont == nullptr) return;
    XSetForeground(run.display, run.gc, run.readoutPixel);
    XSetBackground(run.display, run.gc, run.blackPixel);
    // The readout's corner is the top left of its text, as on Windows; X draws from the baseline.
    XDrawImageString(run.display, run.window, run.gc, run.placement.layout.readoutX,
                     run.placement.layout.readoutY + run.readoutFont->ascent,
                     numberText + FpsTextStart, FpsTextLength);
}

bool RunEnded(const X11Run& run);
void HandlePendingEvents(X11Run& run);

// Waits until the server has read the image for every put so far (or the run ends), so that the
// image can be written again. Meanwhile the program has built the next frame.
void WaitForImage(X11Run& run) {
    while (FrameImageBusy(run.image) && !RunEnded(run)) {
        HandlePendingEvents(run);
        if (FrameImageBusy(run.image) && !RunEnded(run)) WaitForX(run.display, -1);
    }
}

// The pixmap's copy of the frame: all of it, at zoom 1, at its top-left corner.
constexpr FrameBlit PixmapBlit = {0, 0, FrameSize, FrameSize, 0, 0, 1};

// Sends what the monitors' copies of the frame hold of the parts: each from the frame at its
// copy's zoom in the image, or for a copy the server enlarges, into the pixmap first and then
// from there through the picture of its zoom. Only the last put asks the server to tell when it
// has read the image.
void PutParts(X11Run& run, const FrameParts& parts) {
    const ScreenLayout& layout = run.placement.layout;
    ShownPart puts[(MaxMonitors + 1) * Bands];
    Drawable targets[(MaxMonitors + 1) * Bands];
    std::int32_t lefts[(MaxMonitors + 1) * Bands];
    int count = 0;
    const auto add = [&](const FrameBlit& blit, Drawable target) {
        const int added = PartsShown(&blit, 1, parts, puts + count);
        std::fill_n(targets + count, added, target);
        std::fill_n(lefts + count, added, run.zoomLeft[static_cast<std::size_t>(blit.zoom)]);
        count += added;
    };
    if (run.framePixmap != None) add(PixmapBlit, run.framePixmap);
    for (int b = 0; b < layout.blitCount; ++b) {
        if (run.zoomPictures[static_cast<std::size_t>(layout.blits[b].zoom)] == None)
            add(layout.blits[b], run.window);
    }
    for (int k = 0; k < count; ++k) {
        const FramePart& p = puts[k].part;
        PutFrameImage(run.image, targets[k], run.gc, lefts[k] + p.left, p.top, puts[k].x, puts[k].y,
                      p.right - p.left, p.bottom - p.top, k == count - 1);
    }
    for (int b = 0; b < layout.blitCount; ++b) {
        const Picture from = run.zoomPictures[static_cast<std::size_t>(layout.blits[b].zoom)];
        if (from == None) continue;
        const int pieces = PartsShown(&layout.blits[b], 1, parts, puts);
        for (int k = 0; k < pieces; ++k) {
            const FramePart& p = puts[k].part;
            XRenderComposite(run.display, PictOpSrc, from, None, run.windowPicture, p.left, p.top,
                             0, 0, puts[k].x, puts[k].y, static_cast<unsigned>(p.right - p.left),
                             static_cast<unsigned>(p.bottom - p.top));
        }
    }
}

// Writes the parts into the image's frames at zoom 2 or more from the last frame built.
void FillEnlargedParts(X11Run& run, const FrameParts& parts) {
    for (std::int32_t zoom = 2; zoom <= MaxZoom; ++zoom) {
        const std::int32_t left = run.zoomLeft[static_cast<std::size_t>(zoom)];
        if (left < 0) continue;
        for (const FramePart& part : parts.band) {
            if (part.left < part.right)
                FillEnlargedPart(run.image, run.frame, zoom, left, Enlarged(part, zoom));
        }
    }
}

// Shows the last frame built: unscaled on every monitor's part, or shrunk into its square. A new
// frame that differs from the one the image holds only in listed pixels has just those written,
// and only the parts that hold them sent; a repaint sends the whole frame.
void ShowFrame(X11Run& run) {
    WaitForImage(run);
    if (RunEnded(run)) return;
    const bool whole = run.repaintDue;
    if (run.repaintDue) PaintAroundFrame(run);
    run.repaintDue = false;
    if (run.frame == nullptr) return;
    const FramePlacement& placement = run.placement;
    if (placement.shrunk) {
        ShrinkFrame(run.frame, placement.side, run.shrunkPicture.data());
        FillFrameImage(run.image, run.shrunkPicture.data(), placement.side, placement.side);
        PutFrameImage(run.image, run.window, run.gc, 0, 0, placement.x, placement.y, placement.side,
                      placement.side, true);
        run.imageHolds.Forget();
        run.windowShowsFrame = false;
    } else {
        // The parts sent hold every pixel that this frame or the one before lit; enlarged, the
        // image holds the frame before everywhere, so it holds this one once they are written.
        const bool again = run.frameShown || !run.windowShowsFrame;
        const FrameParts send =
            run.windowShows.Next(run.litParts, run.litPixels != nullptr, whole || again);
        if (!run.frameShown) FillEnlargedParts(run, send);
        if (!run.frameShown && run.zoomLeft[1] == 0 && run.frame != FrameImagePixels(run.image)) {
            // The image's rows run top-down, the frame buffer's bottom-up.
            FrameImage& image = run.image;
            const std::uint32_t* const frame = run.frame;
            run.imageHolds.BringTo(
                run.litPixels, run.litPixelCount,
                [](std::uint32_t at) {
                    return (FrameSize - 1 - at / FrameSize) * FrameSize + at % FrameSize;
                },
                [&](std::uint32_t place) { WriteFramePixel(image, place, 0); },
                [&](std::uint32_t place, std::uint32_t index) {
                    WriteFramePixel(image, place, frame[index]);
                },
                [&] {
                    FillFrameImage(image, frame + (FrameSize - 1) * FrameSize, -FrameSize,
                                   FrameSize);
                });
        }
        PutParts(run, send);
        run.windowShowsFrame = true;
    }
    run.frameShown = true;
    DrawReadout(run);
    XFlush(run.display);
}

// Builds the next frame, with the shading of the window it is shown in, and notes the pixels it
// lit. Shown unscaled, it is drawn straight into the image where the image's pixels are the
// frame's own, once the server has read the last one from it.
void BuildFor(X11Run& run, std::uint32_t ticks) {
    std::uint32_t* const intoImage = run.placement.shrunk ? nullptr : FrameImagePixels(run.image);
    if (intoImage != nullptr) WaitForImage(run);
    run.renderer->DrawFramesInto(intoImage);
    run.renderer->UseShading(run.placement.shrunk);
    run.frame = run.renderer->BuildNextFrame(ticks);
    run.litPixels = ListedPixels(run.litPixelCount);
    run.litParts = PartsHolding(run.litPixels, run.litPixelCount,
                                intoImage != nullptr ? FrameRows::TopDown : FrameRows::BottomUp);
    run.frameShown = false;
}

// ---------------------------------------------------------------------------------------------
// Events

void OnConfigure(X11Run& run, const XConfigureEvent& event) {
    if (event.window != run.window) return;
    if (event.width != run.windowWidth || event.height != run.windowHeight) run.layoutDue = true;
    run.windowWidth = event.width;
    run.windowHeight = event.height;
}

void OnDestroy(X11Run& run, const XDestroyWindowEvent& event) {
    if (event.window != run.window) return;
    run.endRequested = true;
    run.window = 0;
}

void OnKeyPress(X11Run& run, XKeyEvent& event) {
    char text[8] = {};
    KeySym key = NoSymbol;
    const int length = XLookupString(&event, text, sizeof text, &key, nullptr);
    if (key == XK_Escape || (length == 1 && (text[0] == 'q' || text[0] == 'Q')))
        run.endRequested = true;
}

void OnClientMessage(X11Run& run, const XClientMessageEvent& event) {
    if (run.ownWindow && event.message_type == run.protocolsAtom &&
        static_cast<Atom>(event.data.l[0]) == run.deleteAtom) {
        run.endRequested = true;
    }
}

void HandleEvent(X11Run& run, XEvent& event) {
    switch (event.type) {
        case MapNotify:
            if (event.xmap.window == run.window) run.unmapped = false;
            return;
        case UnmapNotify:
            if (event.xunmap.window == run.window) run.unmapped = true;
            return;
        case VisibilityNotify:
            if (event.xvisibility.window == run.window)
                run.obscured = event.xvisibility.state == VisibilityFullyObscured;
            return;
        case ConfigureNotify:
            OnConfigure(run, event.xconfigure);
            return;
        case Expose:
            // Some of the window is on show, whatever was said of it before.
            run.repaintDue = true;
            run.unmapped = run.obscured = false;
            return;
        case DestroyNotify:
            OnDestroy(run, event.xdestroywindow);
            return;
        case KeyPress:
            OnKeyPress(run, event.xkey);
            return;
        case ClientMessage:
            OnClientMessage(run, event.xclient);
            return;
        default:
            break;
    }
    if (event.type == FrameImageReadEvent(run.image)) {
        FrameImageRead(run.image);
        return;
    }
    if (run.randrEventBase >= 0 && (event.type == run.randrEventBase + RRScreenChangeNotify ||
                                    event.type == run.randrEventBase + RRNotify)) {
        XRRUpdateConfiguration(&event);
        run.layoutDue = true;
    }
}

// Reads the connection once and handles every event it brought, and any that earlier replies
// brought with them.
void HandlePendingEvents(X11Run& run) {
    XEventsQueued(run.display, QueuedAfterReading);
    while (XQLength(run.display) > 0) {
        XEvent event;
        XNextEvent(run.display, &event);
        HandleEvent(run, event);
    }
}

bool RunEnded(const X11Run& run) {
    return EndSignalled() || run.endRequested || WatchedWindowGone() || XRequestFailed();
}

// Asks for the display's power state once a period, where the server tells it.
void CheckPower(X11Run& run, std::uint64_t now) {
    if (!run.powerKnown || now < run.nextPowerCheck) return;
    run.nextPowerCheck = now + PowerCheckPeriod;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    run.displayOff = DPMSInfo(run.display, &level, &enabled) && enabled && level != DPMSModeOn;
}

// Whether nobody can see what the program draws.
bool Unseen(const X11Run& run) {
    return run.unmapped || run.obscured || run.displayOff;
}

// ---------------------------------------------------------------------------------------------
// The frames

void RunFrames(X11Run& run, const SaverOptions& options) {
    const std::uint64_t start = NowMicros();
    lastFpsTicks = TickCount(start);
    SaverPace pace(PaceOf(options), start, lastFpsTicks);
    bool builtShrunk = false;

    while (true) {
        HandlePendingEvents(run);
        if (RunEnded(run)) return;
        const std::uint64_t now = NowMicros();
        if (run.layoutDue) {
            const bool hadFrame = run.frame != nullptr;
            LayOut(run);
            // A frame drawn into the image runs top-down and cannot be shrunk, and goes with an
            // image made anew: the next one is built at once, for the window's new size.
            if ((run.placement.shrunk && run.frame != nullptr &&
                 run.frame == FrameImagePixels(run.image)) ||
                (hadFrame && run.frame == nullptr))
                pace.FrameDueNow(now);
        }
        CheckPower(run, now);
        // No moving frame while nobody can see one; the next follows at once when somebody can.
        const PaceStep step = pace.Take(now, TickCount(now), !Unseen(run));
        if (options.still) {
            // The one frame, built again only when the window's kind of shading changes.
            if (step.frame || builtShrunk != run.placement.shrunk || run.frame == nullptr) {
                run.renderer->Seek(options.firstFrame);
                BuildFor(run, pace.FirstTicks());
                builtShrunk = run.placement.shrunk;
                ShowFrame(run);
            } else if (run.repaintDue) {
                ShowFrame(run);
            }
        } else if (step.frame) {
            framesSinceFps.fetch_add(1);
            BuildFor(run, step.ticks);
            ShowFrame(run);
            if (pace.Finished()) return;
        } else if (run.repaintDue) {
            ShowFrame(run);
        }
        if (step.readout) {
            UpdateFpsText(TickCount(now));
            run.showReadout = true;
            DrawReadout(run);
        }

        // Until the next frame, readout or power check, whichever comes first; with none due, until
        // the window's next event.
        const std::uint64_t after = NowMicros();
        std::int64_t wait = pace.Wait(after, !Unseen(run));
        if (!options.still && run.powerKnown) {
            const std::int64_t power = run.nextPowerCheck > after
                                           ? static_cast<std::int64_t>(run.nextPowerCheck - after)
                                           : 0;
            wait = wait < 0 ? power : std::min(wait, power);
        }
        WaitForX(run.display, wait);
    }
}

}  // namespace

int RunSaver(const SaverOptions& options, const DrawTarget& target) {
    SetUpEndingSignals();
    X11Run run;
    const char* name = options.display.empty() ? nullptr : options.display.c_str();
    run.display = XOpenDisplay(name);
    if (run.display == nullptr) {
        std::fprintf(stderr, "pellinscr: %s\n", DisplayOpenError(XDisplayName(name)).c_str());
        return 1;
    }
    InstallXErrorHandlers();
    run.zoomAsked = options.zoom;
    run.xftDpi = XGetDefault(run.display, "Xft", "dpi");
    if (!OpenTarget(run, target)) {
        CloseTarget(run);
        return 1;
    }
    {
        SaverRenderer renderer(options.points, options.firstFrame);
        run.renderer = &renderer;
        RunFrames(run, options);
        run.renderer = nullptr;
    }
    const bool failed = XRequestFailed();
    CloseTarget(run);
    return failed ? 1 : 0;
}
