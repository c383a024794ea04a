// The Linux saver's run on Wayland: a surface on every output, on the overlay layer above every
// window or a full-screen window, or one window of the frame's size, the frame in the middle of
// each, each of its pixels a block of the zoom asked for or of the output's own scale, drawn when
// the compositor asks for a frame, until a signal, a key, a button or the compositor ends it.
#include "linux/wayland_saver.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/fps_text.h"
#include "common/frame_parts.h"
#include "common/frame_picture.h"
#include "common/frame_zoom.h"
#include "common/readout_glyphs.h"
#include "common/saver_pace.h"
#include "common/screen_layout.h"
#include "linux/ending_signals.h"
#include "linux/frame_placement.h"
#include "linux/saver_renderer.h"
#include "render/frame.h"
#include "render/scene.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// ---------------------------------------------------------------------------------------------
// State of the run

struct WaylandRun;

// One of a surface's two buffers, in memory shared with the compositor. Each holds an older frame
// than the other: brought to a new one, it changes only where its own frame or the new one lit a
// pixel, when the renderer listed both frames' pixels.
struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool held = false;  // the compositor has it and may still read it
    bool blank =
        true;  // never shown: black all over (new shared memory reads as zeros), sent whole
    std::uint32_t holds = 0;  // the frame it holds (framesMade when built), 0 for none
    FramePicture contents;    // where that frame's lit pixels are in it, when known
};

// An output and the saver's surface on it.
struct Screen {
    WaylandRun* run = nullptr;  // the run it belongs to
    std::uint32_t name = 0;     // the output's global in the registry
    wl_output* output = nullptr;
    std::string outputName;     // as the output tells it (wl_output 4); empty when not told
    bool described = false;     // the output has told its mode and scale
    std::int32_t scale = 1;
    std::int32_t modeWidth = 0, modeHeight = 0;  // the output's mode, in its pixels
    bool turned = false;                         // a quarter turn: the mode's sides swap
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;  // the overlay role
    xdg_surface* shell = nullptr;            // the full-screen and window roles
    xdg_toplevel* toplevel = nullptr;
    wp_viewport* viewport = nullptr;
    OutputPicture picture = {};          // the buffers' size, scale and contents' places
    std::int32_t width = 0, height = 0;  // the buffers made
    std::int32_t pendingWidth = 0, pendingHeight = 0;  // of the configure not yet acknowledged
    bool configured = false;
    wl_callback* frameCallback = nullptr;  // asked for, not yet come: the compositor is drawing
    std::uint32_t shownFrame = 0;          // the number of the frame shown last, 0 for none
    ShownFrame shown;                      // the parts of the frame the surface was last sent
    int memory = -1;
    std::size_t memorySize = 0;
    void* mapped = nullptr;
    Buffer buffers[2];
};

// A seat of the compositor's, with its keyboard and pointer while it has them. Every seat is
// bound, one that comes while the saver runs too: a key or a button on any of them ends the run.
struct Seat {
    WaylandRun* run = nullptr;  // the run it belongs to
    std::uint32_t name = 0;     // the seat's global in the registry
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
};

// One run of the saver: the connection and the globals bound from the registry, the seats, the
// screens, the frames built and what ends the run. RunWaylandSaver makes it; the listeners of the
// registry, the keyboards and pointers and the shell get it as their data, a seat's and a screen's
// listeners the seat or the screen, which points back to it.
struct WaylandRun {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* shell = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    std::uint32_t layerShellVersion = 0;
    wp_viewporter* viewporter = nullptr;
    std::vector<std::unique_ptr<Seat>> seats;
    std::vector<std::unique_ptr<Screen>> screens;
    SaverRenderer* renderer = nullptr;  // while the frames run

    const std::uint32_t* frame = nullptr;  // the last frame built
    std::uint32_t frameNumber = 0;         // how many pictures have been made: frames and readouts
    std::uint32_t framesMade = 0;          // how many frames have been built
    // Where the last frame was drawn straight into the one screen's buffer, that screen and
    // buffer; null when it was drawn into the renderer's own frame.
    Screen* drawnScreen = nullptr;
    Buffer* drawnInto = nullptr;
    // The lit pixels of a frame drawn so, as indices into a frame of its own.
    std::vector<std::uint32_t> frameIndices;
    // The pixels the last frame lit, the renderer's own list (null when it did not list them all),
    // and the parts that hold them (the whole frame when not listed).
    const std::uint32_t* litPixels = nullptr;
    std::int32_t litCount = 0;
    FrameParts litParts = WholeFrame;
    bool showReadout = false;
    bool endRequested = false;  // a key, a button, or the compositor closed the saver's surfaces
    bool connectionLost = false;

    // The role of the surfaces, chosen once the globals are known: no surface is made before.
    bool roleChosen = false;
    // The zoom asked for, or AutoZoom for each output's own scale.
    std::int32_t zoom = AutoZoom;
    // The scale of the output the window last entered, and the zoom it shows the frame at there;
    // 0 before it is made, when it takes those of the output it is made on.
    std::int32_t windowScale = 0, windowZoom = 0;
    // Layer surfaces on the overlay layer, full-screen windows, or one window (Window).
    WaylandRole role = WaylandRole::Any;
    // The one output to draw on, by name, as a locker that starts one saver per output names it;
    // null to draw on every output.
    const char* onlyOutput = nullptr;
    // The connection was handed over in WAYLAND_SOCKET by the program that started this one, for
    // which closing it is the way to end its client.
    bool handedOver = false;
};

// ---------------------------------------------------------------------------------------------
// Buffers

void FreeBuffers(WaylandRun& run, Screen& s) {
    // A frame drawn into these buffers goes with them; the next frame is drawn afresh.
    if (run.drawnScreen == &s) {
        run.frame = nullptr;
        run.drawnScreen = nullptr;
        run.drawnInto = nullptr;
    }
    for (Buffer& b : s.buffers) {
        if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
        b = {};
    }
    if (s.mapped != nullptr) munmap(s.mapped, s.memorySize);
    if (s.memory >= 0) close(s.memory);
    s.mapped = nullptr;
    s.memory = -1;
    s.memorySize = 0;
}

extern "C" void OnBufferRelease(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->held = false;
}
const wl_buffer_listener BufferListener = {OnBufferRelease};

// Two buffers of the picture's size in one piece of shared memory, black. The size is at most
// MaxOutputBufferBytes each, so the piece's size and every offset fit wl_shm's 32 bits.
bool MakeBuffers(WaylandRun& run, Screen& s) {
    FreeBuffers(run, s);
    s.width = s.picture.width;
    s.height = s.picture.height;
    if (s.width == 0) return true;  // too large for any buffer: nothing is shown there
    const std::size_t bytes = static_cast<std::size_t>(s.width) * s.height * 4;
    s.memory = memfd_create("pellinscr", MFD_CLOEXEC);
    if (s.memory < 0 || ftruncate(s.memory, static_cast<off_t>(2 * bytes)) != 0) return false;
    s.memorySize = 2 * bytes;
    s.mapped = mmap(nullptr, s.memorySize, PROT_READ | PROT_WRITE, MAP_SHARED, s.memory, 0);
    if (s.mapped == MAP_FAILED) {
        s.mapped = nullptr;
        return false;
    }
    wl_shm_pool* pool =
        wl_shm_create_pool(run.shm, s.memory, static_cast<std::int32_t>(s.memorySize));
    for (int k = 0; k < 2; ++k) {
        Buffer& b = s.buffers[k];
        b.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(k * bytes), s.width,
                                             s.height, s.width * 4, WL_SHM_FORMAT_XRGB8888);
        b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(s.mapped) + k * bytes);
        wl_buffer_add_listener(b.buffer, &BufferListener, &b);
        b.contents.Blank();
    }
    wl_shm_pool_destroy(pool);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

extern "C" void OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* s = static_cast<Screen*>(data);
    wl_callback_destroy(callback);
    s->frameCallback = nullptr;
}
const wl_callback_listener FrameListener = {OnFrameDone};

// Whether the screen can take a new picture now: configured, the compositor done with the last
// one, and a buffer free.
Buffer* FreeBuffer(Screen& s) {
    if (!s.configured || s.frameCallback != nullptr || s.mapped == nullptr) return nullptr;
    for (Buffer& b : s.buffers) {
        if (!b.held) return &b;
    }
    return nullptr;
}

// Copies the part of the enlarged frame that the buffer shows into it, flipped from the renderer's
// bottom-up order.
void CopyFrame(const WaylandRun& run, const Screen& s, Buffer& b) {
    const FrameBlit& blit = s.picture.blit;
    const std::size_t width = static_cast<std::size_t>(s.width);
    CopyEnlarged(
        run.frame, blit.zoom,
        {blit.frameX, blit.frameY, blit.frameX + blit.width, blit.frameY + blit.height},
        b.pixels + static_cast<std::size_t>(blit.y) * width + static_cast<std::size_t>(blit.x),
        static_cast<std::ptrdiff_t>(width));
}

// Whether the buffer shows each block of the enlarged frame whole or not at all: the part shown
// starts and ends on the blocks' edges.
bool WholeBlocks(const FrameBlit& blit) {
    return blit.frameX % blit.zoom == 0 && blit.frameY % blit.zoom == 0 &&
           blit.width % blit.zoom == 0 && blit.height % blit.zoom == 0;
}

// Brings the buffer to the last frame built: where both its own frame and this one are listed,
// black where its frame lit a pixel (a block, enlarged) and then this frame's pixels; otherwise
// the whole part of the frame it shows. A buffer that cuts the enlarged frame's blocks (a frame
// that fills an output but for less than a block) takes the whole part each time.
void PutFrame(const WaylandRun& run, const Screen& s, Buffer& b) {
    if (b.holds == run.framesMade) return;
    const FrameBlit& blit = s.picture.blit;
    const auto width = static_cast<std::uint32_t>(s.width);
    const auto zoom = static_cast<std::uint32_t>(blit.zoom);
    const auto origin =
        static_cast<std::uint32_t>(blit.y) * width + static_cast<std::uint32_t>(blit.x);
    const auto across = static_cast<std::uint32_t>(blit.width);
    const auto down = static_cast<std::uint32_t>(blit.height);
    const auto place = [&](std::uint32_t at) {
        // Unsigned, a pixel left of or above the part shown wraps round past its size.
        const std::uint32_t x = at % FrameSize * zoom - static_cast<std::uint32_t>(blit.frameX);
        const std::uint32_t y =
            (FrameSize - 1 - at / FrameSize) * zoom - static_cast<std::uint32_t>(blit.frameY);
        // A buffer holds at most MaxOutputBufferBytes / 4 pixels: the place fits 32 bits.
        return x >= across || y >= down ? NotShown : origin + y * width + x;
    };
    // A place is the pixel, or the top-left pixel of its block.
    const auto put = [&](std::uint32_t at, std::uint32_t value) {
        if (zoom == 1) {
            b.pixels[at] = value;
        } else {
            FillBlock(b.pixels + at, width, blit.zoom, value);
        }
    };
    const bool listed = zoom == 1 || WholeBlocks(blit);
    b.contents.BringTo(
        listed ? run.litPixels : nullptr, run.litCount, place,
        [&](std::uint32_t at) { put(at, 0); },
        [&](std::uint32_t at, std::uint32_t index) { put(at, run.frame[index]); },
        [&] { CopyFrame(run, s, b); });
    b.holds = run.framesMade;
}

// Puts the last frame, at its zoom, in the middle of the screen's free buffer (the readout on the
// first screen, enlarged as the frame is) and hands the buffer over, damaged where it differs
// from the picture the surface shows: the parts of either frame's lit pixels, band by band, and
// the readout.
void Show(const WaylandRun& run, Screen& s, Buffer& b, bool readout) {
    const OutputPicture& picture = s.picture;
    const FrameBlit& blit = picture.blit;
    PutFrame(run, s, b);
    if (readout) {
        DrawReadout(b.pixels, s.width, s.height, picture.readoutX, picture.readoutY, blit.zoom);
    }
    wl_surface_attach(s.surface, b.buffer, 0, 0);
    const FrameParts send = s.shown.Next(run.litParts, run.litPixels != nullptr, b.blank);
    if (b.blank) {
        wl_surface_damage_buffer(s.surface, 0, 0, s.width, s.height);
    } else {
        ShownPart changed[Bands];
        const int count = PartsShown(&blit, 1, send, changed);
        for (int k = 0; k < count; ++k) {
            const FramePart& p = changed[k].part;
            wl_surface_damage_buffer(s.surface, changed[k].x, changed[k].y, p.right - p.left,
                                     p.bottom - p.top);
        }
        if (readout) {
            wl_surface_damage_buffer(s.surface, picture.readoutX, picture.readoutY,
                                     FpsTextLength * GlyphAdvance * blit.zoom,
                                     GlyphHeight * blit.zoom);
        }
    }
    b.blank = false;
    b.held = true;
    s.frameCallback = wl_surface_frame(s.surface);
    wl_callback_add_listener(s.frameCallback, &FrameListener, &s);
    wl_surface_commit(s.surface);
    s.shownFrame = run.frameNumber;
}

// Shows the last frame on every screen that can take it and does not show it yet, the readout on
// the first screen drawn on. A frame drawn straight into a buffer is shown from that buffer alone;
// another screen, or the other buffer, gets the next frame.
void ShowFrame(WaylandRun& run) {
    if (run.frame == nullptr) return;
    bool first = true;
    for (auto& screen : run.screens) {
        Screen& s = *screen;
        if (s.surface == nullptr) continue;
        const bool readout = run.showReadout && first;
        first = false;
        if (s.shownFrame == run.frameNumber) continue;
        Buffer* b = FreeBuffer(s);
        if (b == nullptr || (run.drawnInto != nullptr && b != run.drawnInto)) continue;
        Show(run, s, *b, readout);
    }
}

bool AnyScreenReady(const WaylandRun& run) {
    return std::any_of(run.screens.begin(), run.screens.end(),
                       [](const auto& s) { return FreeBuffer(*s) != nullptr; });
}

// ---------------------------------------------------------------------------------------------
// Surfaces and outputs

// Whether two pictures have the same buffers with the frame and the readout in the same places,
// at the same zoom.
bool SameContents(const OutputPicture& a, const OutputPicture& b) {
    const FrameBlit &p = a.blit, &q = b.blit;
    return a.width == b.width && a.height == b.height && p.x == q.x && p.y == q.y &&
           p.width == q.width && p.height == q.height && p.frameX == q.frameX &&
           p.frameY == q.frameY && p.zoom == q.zoom && a.readoutX == b.readoutX &&
           a.readoutY == b.readoutY;
}

// The window's side in the surface's units on an output of the given scale: the enlarged frame's
// side in the output's pixels, so that the compositor shows each of the buffer's pixels as one of
// the output's.
std::int32_t WindowSide(std::int32_t scale, std::int32_t zoom) {
    return (FrameSize * zoom + scale - 1) / scale;
}

// The zoom of the window on an output: the one asked for, or at AutoZoom the output's scale, or
// the largest that the output's mode holds when that does not fit.
std::int32_t WindowZoom(const WaylandRun& run, const Screen& output) {
    const std::int32_t wanted = std::min(run.zoom != AutoZoom ? run.zoom : output.scale, MaxZoom);
    if (output.modeWidth <= 0 || output.modeHeight <= 0) return std::max(wanted, 1);
    return FittingZoom(output.modeWidth, output.modeHeight, wanted);
}

// Takes a configure of the surface, acknowledged already: `width` x `height` of the surface's own
// units (0 x 0 to leave the size to the saver). The buffers are in the output's pixels where the
// compositor lets them be; either way they cover exactly that size.
void Configure(Screen* s, std::int32_t width, std::int32_t height) {
    std::int32_t modeWidth = s->turned ? s->modeHeight : s->modeWidth;
    std::int32_t modeHeight = s->turned ? s->modeWidth : s->modeHeight;
    std::int32_t scale = s->scale;
    std::int32_t zoom = s->run->zoom;
    if (s->run->role == WaylandRole::Window) {
        // A window is the enlarged frame's size in the output's pixels, whatever size the
        // compositor suggests (the size it is given and takes, which it then suggests again) and
        // whatever the output's mode: its buffers are the enlarged frame's size.
        if (s->run->windowScale != 0) {
            scale = s->run->windowScale;
            zoom = s->run->windowZoom;
        }
        width = height = WindowSide(scale, zoom);
        modeWidth = modeHeight = 0;
    }
    const OutputPicture was = s->picture;
    // An overlay is drawn at its own size over what lies beneath, past the output's edge if need
    // be: on a mode that is no multiple of the scale its buffers reach the last column and row,
    // which would otherwise show the desktop. A locker's server takes exactly the size it
    // configured, over a lock surface of its own.
    const bool reachPastEdge = s->layer != nullptr && !s->run->handedOver;
    s->picture = PlaceOnOutput(modeWidth, modeHeight, scale, width, height,
                               s->run->viewporter != nullptr, reachPastEdge, zoom);
    // The buffers hold the frame where the picture put it: one put elsewhere gets new ones.
    if (!s->configured || !SameContents(s->picture, was)) {
        if (!MakeBuffers(*s->run, *s)) {
            std::fprintf(stderr, "pellinscr: no memory for a screen's picture\n");
        } else if (s->picture.width == 0) {
            std::fprintf(stderr, "pellinscr: an output of %d x %d is too large for a picture\n",
                         modeWidth, modeHeight);
        }
    }
    // Set now, they take effect with the first buffer of the new size.
    wl_surface_set_buffer_scale(s->surface, s->picture.scale);
    if (s->viewport != nullptr) {
        if (s->picture.viewWidth != 0) {
            wp_viewport_set_destination(s->viewport, s->picture.viewWidth, s->picture.viewHeight);
        } else {
            wp_viewport_set_destination(s->viewport, -1, -1);
        }
    }
    s->configured = true;
    s->shownFrame = 0;  // shown again, at the new size
}

// Takes the screen's surface and buffers away; the output stays, to get a surface anew.
void DropSurface(WaylandRun& run, Screen& s) {
    if (s.frameCallback != nullptr) wl_callback_destroy(s.frameCallback);
    if (s.viewport != nullptr) wp_viewport_destroy(s.viewport);
    if (s.layer != nullptr) zwlr_layer_surface_v1_destroy(s.layer);
    if (s.toplevel != nullptr) xdg_toplevel_destroy(s.toplevel);
    if (s.shell != nullptr) xdg_surface_destroy(s.shell);
    if (s.surface != nullptr) wl_surface_destroy(s.surface);
    FreeBuffers(run, s);
    s.frameCallback = nullptr;
    s.viewport = nullptr;
    s.layer = nullptr;
    s.toplevel = nullptr;
    s.shell = nullptr;
    s.surface = nullptr;
    s.configured = false;
    s.shownFrame = 0;
    s.shown = ShownFrame();
}

extern "C" void OnShellSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* s = static_cast<Screen*>(data);
    xdg_surface_ack_configure(surface, serial);
    Configure(s, s->pendingWidth, s->pendingHeight);
}
const xdg_surface_listener ShellSurfaceListener = {OnShellSurfaceConfigure};

extern "C" void OnLayerSurfaceConfigure(void* data, zwlr_layer_surface_v1* layer,
                                        std::uint32_t serial, std::uint32_t width,
                                        std::uint32_t height) {
    auto* s = static_cast<Screen*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // Anchored to every edge, the surface is given the output's size, well within 32 bits.
    Configure(s, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
}
// The compositor no longer shows the surface, as when its output goes away: the surface goes, and
// the run goes on on the other outputs, and on this one again should it tell its mode anew. With
// every surface closed the compositor has closed the saver, which ends, as when it closes a
// full-screen window; but not on a connection handed over by a locker, which ends its saver by
// closing the connection: one that starts a saver for each output would start the one of an
// output gone again at once.
extern "C" void OnLayerSurfaceClosed(void* data, zwlr_layer_surface_v1*) {
    auto* s = static_cast<Screen*>(data);
    WaylandRun& run = *s->run;
    DropSurface(run, *s);
    const bool anyLeft = std::any_of(run.screens.begin(), run.screens.end(),
                                     [](const auto& screen) { return screen->surface != nullptr; });
    if (!anyLeft && !run.handedOver) run.endRequested = true;
}
const zwlr_layer_surface_v1_listener LayerSurfaceListener = {OnLayerSurfaceConfigure,
                                                             OnLayerSurfaceClosed};

extern "C" void OnToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width,
                                    std::int32_t height, wl_array*) {
    auto* s = static_cast<Screen*>(data);
    s->pendingWidth = width;
    s->pendingHeight = height;
}
extern "C" void OnToplevelClose(void* data, xdg_toplevel*) {
    static_cast<Screen*>(data)->run->endRequested = true;
}
extern "C" void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
extern "C" void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose,
                                                OnToplevelBounds, OnToplevelCapabilities};

// The surface's overlay role: above every window, panel and full-screen window of the output,
// over the whole of it (others' exclusive zones too), taking the keys where there is a seat. A
// locker's server refuses a layer surface that names no output: it names its own.
void MakeLayerSurface(WaylandRun& run, Screen& s) {
    s.layer = zwlr_layer_shell_v1_get_layer_surface(
        run.layerShell, s.surface, s.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "pellinscr");
    zwlr_layer_surface_v1_add_listener(s.layer, &LayerSurfaceListener, &s);
    zwlr_layer_surface_v1_set_size(s.layer, 0, 0);
    zwlr_layer_surface_v1_set_anchor(
        s.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(s.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        s.layer, !run.seats.empty() ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                    : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

// A seat has come while the overlay is up: each layer surface asks for the keys again, so that
// the compositor hands the keyboard focus of every seat, the new one too, to the saver. The frame
// is shown again on each, to commit the request with a buffer of the surface's size (a configure
// may have set a scale for the next buffer), a still frame too.
void TakeKeysOfNewSeat(WaylandRun& run) {
    for (auto& s : run.screens) {
        if (s->layer == nullptr) continue;
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            s->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        s->shownFrame = 0;
    }
}

// The window's size, fixed at the enlarged frame's in the pixels of the output it is on.
void FixWindowSize(const WaylandRun& run, Screen& s) {
    const std::int32_t side = WindowSide(run.windowScale, run.windowZoom);
    xdg_toplevel_set_min_size(s.toplevel, side, side);
    xdg_toplevel_set_max_size(s.toplevel, side, side);
}

// The window has gone onto an output: one of another scale, or that holds another zoom, makes it
// the enlarged frame's size in that output's pixels.
extern "C" void OnWindowEnter(void* data, wl_surface*, wl_output* output) {
    auto* s = static_cast<Screen*>(data);
    WaylandRun& run = *s->run;
    for (const auto& entered : run.screens) {
        if (entered->output != output) continue;
        const std::int32_t zoom = WindowZoom(run, *entered);
        if (entered->scale == run.windowScale && zoom == run.windowZoom) continue;
        run.windowScale = entered->scale;
        run.windowZoom = zoom;
        FixWindowSize(run, *s);
        if (s->configured) Configure(s, 0, 0);
    }
}
extern "C" void OnWindowLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener WindowSurfaceListener = {OnWindowEnter, OnWindowLeave};

// Makes the surface a window of the compositor's, named PellinScr, that closing ends.
void MakeToplevel(WaylandRun& run, Screen& s) {
    s.shell = xdg_wm_base_get_xdg_surface(run.shell, s.surface);
    xdg_surface_add_listener(s.shell, &ShellSurfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.shell);
    xdg_toplevel_add_listener(s.toplevel, &ToplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "PellinScr");
    xdg_toplevel_set_app_id(s.toplevel, "pellinscr");
}

// The surface's window role: a window of the frame's size and no other (a tiling compositor
// floats such a window).
void MakeWindow(WaylandRun& run, Screen& s) {
    MakeToplevel(run, s);
    if (run.windowScale == 0) {
        run.windowScale = s.scale;
        run.windowZoom = WindowZoom(run, s);
    }
    FixWindowSize(run, s);
    wl_surface_add_listener(s.surface, &WindowSurfaceListener, &s);
}

// The surface's full-screen role: a window full screen on the output.
void MakeFullScreenWindow(WaylandRun& run, Screen& s) {
    MakeToplevel(run, s);
    xdg_toplevel_set_fullscreen(s.toplevel, s.output);
}

// The saver's surface on the output, in the role chosen, once the output has told its scale; none
// on an output other than the one to draw on, nor beside the one window.
void MakeSurface(WaylandRun& run, Screen& s) {
    if (run.onlyOutput != nullptr && s.outputName != run.onlyOutput) return;
    if (run.role == WaylandRole::Window &&
        std::any_of(run.screens.begin(), run.screens.end(),
                    [](const auto& other) { return other->surface != nullptr; }))
        return;
    s.surface = wl_compositor_create_surface(run.compositor);
    if (run.viewporter != nullptr) {
        s.viewport = wp_viewporter_get_viewport(run.viewporter, s.surface);
    }
    // Every pixel is drawn, black or the frame: declared opaque, the surface spares the compositor
    // drawing what lies under it.
    wl_region* opaque = wl_compositor_create_region(run.compositor);
    wl_region_add(opaque, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(s.surface, opaque);
    wl_region_destroy(opaque);
    switch (run.role) {
        case WaylandRole::Overlay:
            MakeLayerSurface(run, s);
            break;
        case WaylandRole::Window:
            MakeWindow(run, s);
            break;
        case WaylandRole::FullScreen:
        case WaylandRole::Any:
            MakeFullScreenWindow(run, s);
            break;
    }
    // Committed without a buffer, the surface asks for its first configure.
    wl_surface_commit(s.surface);
}

void DestroyScreen(WaylandRun& run, Screen& s) {
    DropSurface(run, s);
    if (s.output != nullptr) wl_output_release(s.output);
}

extern "C" void OnOutputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t, const char*, const char*,
                                 std::int32_t transform) {
    // The odd transforms turn the output by 90 or 270 degrees.
    static_cast<Screen*>(data)->turned = (transform & 1) != 0;
}
extern "C" void OnOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                             std::int32_t height, std::int32_t) {
    auto* s = static_cast<Screen*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) s->modeWidth = width, s->modeHeight = height;
}
extern "C" void OnOutputDone(void* data, wl_output*) {
    auto* s = static_cast<Screen*>(data);
    s->described = true;
    // A later change of scale or mode comes with a new configure of the surface.
    if (s->surface == nullptr && s->run->roleChosen) MakeSurface(*s->run, *s);
}
extern "C" void OnOutputScale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Screen*>(data)->scale = std::max(factor, 1);
}
extern "C" void OnOutputName(void* data, wl_output*, const char* name) {
    static_cast<Screen*>(data)->outputName = name;
}
extern "C" void OnOutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener OutputListener = {OnOutputGeometry, OnOutputMode, OnOutputDone,
                                           OnOutputScale,    OnOutputName, OnOutputDescription};

// ---------------------------------------------------------------------------------------------
// Input: a key or a button ends the run; the pointer is hidden over the surfaces.

extern "C" void OnKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    close(fd);
}
extern "C" void OnKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
extern "C" void OnKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
extern "C" void OnKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        static_cast<WaylandRun*>(data)->endRequested = true;
    }
}
extern "C" void OnModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t, std::uint32_t) {}
extern "C" void OnRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
const wl_keyboard_listener KeyboardListener = {OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                               OnKey,    OnModifiers,     OnRepeatInfo};

extern "C" void OnPointerEnter(void*, wl_pointer* p, std::uint32_t serial, wl_surface*, wl_fixed_t,
                               wl_fixed_t) {
    wl_pointer_set_cursor(p, serial, nullptr, 0, 0);
}
extern "C" void OnPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
extern "C" void OnPointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
extern "C" void OnPointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t,
                                std::uint32_t, std::uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        static_cast<WaylandRun*>(data)->endRequested = true;
    }
}
extern "C" void OnPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
extern "C" void OnPointerFrame(void*, wl_pointer*) {}
extern "C" void OnPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
extern "C" void OnPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
extern "C" void OnPointerAxisSteps(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener PointerListener = {
    OnPointerEnter, OnPointerLeave,      OnPointerMotion,   OnPointerButton,    OnPointerAxis,
    OnPointerFrame, OnPointerAxisSource, OnPointerAxisStop, OnPointerAxisSteps, OnPointerAxisSteps};

extern "C" void OnSeatCapabilities(void* data, wl_seat* s, std::uint32_t caps) {
    auto* seat = static_cast<Seat*>(data);
    const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
    if (hasKeyboard && seat->keyboard == nullptr) {
        seat->keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(seat->keyboard, &KeyboardListener, seat->run);
    } else if (!hasKeyboard && seat->keyboard != nullptr) {
        wl_keyboard_release(seat->keyboard);
        seat->keyboard = nullptr;
    }
    if (hasPointer && seat->pointer == nullptr) {
        seat->pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(seat->pointer, &PointerListener, seat->run);
    } else if (!hasPointer && seat->pointer != nullptr) {
        wl_pointer_release(seat->pointer);
        seat->pointer = nullptr;
    }
}
extern "C" void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener SeatListener = {OnSeatCapabilities, OnSeatName};

void ReleaseSeat(Seat& seat) {
    if (seat.pointer != nullptr) wl_pointer_release(seat.pointer);
    if (seat.keyboard != nullptr) wl_keyboard_release(seat.keyboard);
    wl_seat_release(seat.seat);
}

// Whether every seat has a keyboard (and there is a seat): a key is heard however late it comes.
bool EverySeatHasKeyboard(const WaylandRun& run) {
    return !run.seats.empty() &&
           std::all_of(run.seats.begin(), run.seats.end(),
                       [](const auto& seat) { return seat->keyboard != nullptr; });
}

// ---------------------------------------------------------------------------------------------
// The registry

extern "C" void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener ShellListener = {OnPing};

template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

extern "C" void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t version) {
    auto* run = static_cast<WaylandRun*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
        run->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        run->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        run->shell = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(run->shell, &ShellListener, run);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        // Version 3 lets the global go by a request; nothing later is used.
        run->layerShellVersion = std::min(version, 3u);
        run->layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                                    version, run->layerShellVersion);
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        run->viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && version >= 5) {
        auto seat = std::make_unique<Seat>();
        seat->run = run;
        seat->name = name;
        seat->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(seat->seat, &SeatListener, seat.get());
        run->seats.push_back(std::move(seat));
        TakeKeysOfNewSeat(*run);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 3) {
        auto screen = std::make_unique<Screen>();
        screen->run = run;
        screen->name = name;
        // Version 4 tells the output's name.
        screen->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 4);
        wl_output_add_listener(screen->output, &OutputListener, screen.get());
        run->screens.push_back(std::move(screen));
    }
}

extern "C" void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* run = static_cast<WaylandRun*>(data);
    for (auto it = run->screens.begin(); it != run->screens.end(); ++it) {
        if ((*it)->name == name) {
            DestroyScreen(*run, **it);
            run->screens.erase(it);
            // The window, gone with its output, is made anew on another.
            if (run->role == WaylandRole::Window) {
                for (auto& s : run->screens) {
                    if (s->described && s->surface == nullptr) MakeSurface(*run, *s);
                }
            }
            return;
        }
    }
    for (auto it = run->seats.begin(); it != run->seats.end(); ++it) {
        if ((*it)->name == name) {
            ReleaseSeat(**it);
            run->seats.erase(it);
            return;
        }
    }
}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// ---------------------------------------------------------------------------------------------
// The loop

// Between frames the program sleeps without listening to the compositor when the next frame is
// due this soon: a buffer given back or a frame callback come meanwhile change nothing before
// then, so each frame costs one wake-up, not one for each event. A key or a close waits at most
// this long; an ending signal ends the sleep at once.
constexpr std::int64_t DeafSleep = 50000;  // microseconds

// Dispatches what the compositor has said and waits for more, at most `timeout` microseconds
// (no limit when negative) or until an ending signal; with `listen` false it only sleeps that long
// and then reads what has come meanwhile. False once the connection is lost.
bool Dispatch(wl_display* display, std::int64_t timeout, bool listen) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // A compositor that does not read leaves requests waiting here; they go with a later flush.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    // The read takes what the socket holds without waiting for more.
    if (WaitForReading(listen ? wl_display_get_fd(display) : -1, timeout) || !listen) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    return wl_display_dispatch_pending(display) >= 0;
}

// The only screen with a surface (one output, or the one a locker's saver draws on); null when
// there are more or none.
Screen* OnlyScreenDrawn(const WaylandRun& run) {
    Screen* only = nullptr;
    for (const auto& s : run.screens) {
        if (s->surface == nullptr) continue;
        if (only != nullptr) return nullptr;
        only = s.get();
    }
    return only;
}

// The buffer that the next frame can be drawn straight into, as X11 draws into its image: moving
// frames on the only screen drawn on, whose buffers hold the whole frame at zoom 1, clear of the
// readout; else null, and the frame is drawn into the renderer's own and copied to each screen.
// A still frame is not, as it is shown again from either buffer as the readout changes.
Buffer* StraightBuffer(WaylandRun& run, const SaverOptions& options) {
    Screen* const only = OnlyScreenDrawn(run);
    if (options.still || only == nullptr) return nullptr;
    Screen& s = *only;
    const OutputPicture& p = s.picture;
    const FrameBlit& blit = p.blit;
    if (blit.zoom != 1 || blit.width != FrameSize || blit.height != FrameSize || blit.frameX != 0 ||
        blit.frameY != 0)
        return nullptr;
    const bool clearOfReadout = !options.fps || p.readoutX >= blit.x + FrameSize ||
                                p.readoutX + FpsTextLength * GlyphAdvance <= blit.x ||
                                p.readoutY >= blit.y + FrameSize ||
                                p.readoutY + GlyphHeight <= blit.y;
    return clearOfReadout ? FreeBuffer(s) : nullptr;
}

// Makes the frame's part of the buffer black: where its own frame lit a pixel, when listed.
void BlackenFramePart(const Screen& s, Buffer& b) {
    const FrameBlit& blit = s.picture.blit;
    b.contents.Blacken(
        [&](std::uint32_t at) { b.pixels[at] = 0; },
        [&] {
            for (std::int32_t row = 0; row < FrameSize; ++row) {
                std::memset(b.pixels + static_cast<std::size_t>(blit.y + row) * s.width + blit.x, 0,
                            FrameSize * sizeof *b.pixels);
            }
        });
}

// The renderer's list for a frame drawn into a buffer `stride` pixels wide, as indices into a
// frame of its own with rows top-down, left in `indices`.
void ToFrameIndices(std::vector<std::uint32_t>& indices, const std::uint32_t* places,
                    std::int32_t count, std::int32_t stride) {
    indices.resize(static_cast<std::size_t>(count));
    const double perRow = 1.0 / stride;
    const auto width = static_cast<std::uint32_t>(stride);
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint32_t at = places[k];
        // Within a row of the quotient, for places under 2^25; put right after.
        auto row = static_cast<std::uint32_t>(at * perRow);
        if (row * width > at) {
            --row;
        } else if ((row + 1) * width <= at) {
            ++row;
        }
        indices[static_cast<std::size_t>(k)] = row * FrameSize + (at - row * width);
    }
}

// Builds the next frame at the given tick count, straight into a buffer where it can be, and notes
// the pixels it lit.
void Build(WaylandRun& run, std::uint32_t ticks, const SaverOptions& options) {
    Buffer* const b = StraightBuffer(run, options);
    Screen* const s = b != nullptr ? OnlyScreenDrawn(run) : nullptr;
    std::uint32_t origin = 0;
    if (b != nullptr) {
        BlackenFramePart(*s, *b);
        origin =
            static_cast<std::uint32_t>(s->picture.blit.y) * static_cast<std::uint32_t>(s->width) +
            static_cast<std::uint32_t>(s->picture.blit.x);
        run.renderer->DrawNextFrameInto(b->pixels + origin, s->width);
    } else {
        run.renderer->DrawFramesInto(nullptr);
    }
    run.drawnScreen = s;
    run.drawnInto = b;
    run.frame = run.renderer->BuildNextFrame(ticks);
    ++run.framesMade;
    run.litPixels = ListedPixels(run.litCount);
    if (b == nullptr) {
        run.litParts = run.litPixels != nullptr
                           ? PartsHolding(run.litPixels, run.litCount, FrameRows::BottomUp)
                           : WholeFrame;
        return;
    }
    b->contents.Drawn(origin, run.litPixels, run.litCount);
    run.litParts = WholeFrame;
    if (run.litPixels != nullptr) {
        ToFrameIndices(run.frameIndices, run.litPixels, run.litCount, s->width);
        run.litParts = PartsHolding(run.frameIndices.data(), run.litCount, FrameRows::TopDown);
    }
    b->holds = run.framesMade;
}

bool RunEnded(const WaylandRun& run) {
    return EndSignalled() || run.endRequested || run.connectionLost;
}

void RunFrames(WaylandRun& run, const SaverOptions& options) {
    const std::uint64_t start = NowMicros();
    lastFpsTicks = TickCount(start);
    SaverPace pace(PaceOf(options), start, lastFpsTicks);

    while (!RunEnded(run)) {
        const std::uint64_t now = NowMicros();
        // A moving frame only for a screen that can show it: a hidden output asks for no frame.
        const PaceStep step = pace.Take(now, TickCount(now), AnyScreenReady(run));
        if (step.frame) {
            if (options.still) {
                run.renderer->Seek(options.firstFrame);
            } else {
                framesSinceFps.fetch_add(1);
            }
            Build(run, step.ticks, options);
            ++run.frameNumber;
        }
        if (step.readout) {
            UpdateFpsText(TickCount(now));
            run.showReadout = true;
            if (options.still) run.frameNumber++;  // the same frame, shown again with the new rate
        }
        ShowFrame(run);
        if (pace.Finished()) {
            wl_display_roundtrip(run.display);  // the last frame reaches the compositor
            return;
        }

        // Until the next frame is due, soon, it only sleeps: the compositor gives back the buffers
        // and asks for the frame meanwhile. Once it is due, or when it is far off, it listens,
        // until then or, with no screen to take a frame, until one can. It listens too while a
        // seat has no keyboard: one that comes may be gone again within milliseconds (a virtual
        // keyboard made for one key), and its key is only heard through a keyboard taken at once.
        const std::uint64_t after = NowMicros();
        const std::int64_t due = pace.FrameDueIn(after);
        const bool listen = !(EverySeatHasKeyboard(run) && due > 0 && due <= DeafSleep);
        if (!Dispatch(run.display, pace.Wait(after, !listen || AnyScreenReady(run)), listen)) {
            run.connectionLost = true;
        }
    }
}

void Disconnect(WaylandRun& run) {
    for (auto& s : run.screens) DestroyScreen(run, *s);
    run.screens.clear();
    for (auto& seat : run.seats) ReleaseSeat(*seat);
    run.seats.clear();
    if (run.shell != nullptr) xdg_wm_base_destroy(run.shell);
    if (run.layerShell != nullptr) {
        if (run.layerShellVersion >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
            zwlr_layer_shell_v1_destroy(run.layerShell);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(run.layerShell));
        }
    }
    if (run.viewporter != nullptr) wp_viewporter_destroy(run.viewporter);
    if (run.shm != nullptr) wl_shm_destroy(run.shm);
    if (run.compositor != nullptr) wl_compositor_destroy(run.compositor);
    if (run.registry != nullptr) wl_registry_destroy(run.registry);
    wl_display_flush(run.display);
    wl_display_disconnect(run.display);
}

// Chooses the surfaces' role from what the compositor offers and what the options ask for; false
// with the one line that says what is missing when it offers no such role.
bool ChooseRole(WaylandRun& run, WaylandRole asked, const char*& missing) {
    const bool overlay = run.layerShell != nullptr, window = run.shell != nullptr;
    if (run.compositor == nullptr || run.shm == nullptr) {
        missing = "the Wayland compositor offers no surfaces to draw on (wl_compositor 4, wl_shm)";
        return false;
    }
    switch (asked) {
        case WaylandRole::Overlay:
            missing = "the Wayland compositor offers no overlay surface (zwlr_layer_shell_v1)";
            run.role = asked;
            return overlay;
        case WaylandRole::FullScreen:
            missing = "the Wayland compositor offers no full-screen window (xdg_wm_base)";
            run.role = asked;
            return window;
        case WaylandRole::Window:
            missing = "the Wayland compositor offers no window (xdg_wm_base)";
            run.role = asked;
            return window;
        case WaylandRole::Any:
            break;
    }
    missing = "the Wayland compositor offers neither an overlay surface (zwlr_layer_shell_v1) "
              "nor a full-screen window (xdg_wm_base)";
    run.role = overlay ? WaylandRole::Overlay : WaylandRole::FullScreen;
    return overlay || window;
}

}  // namespace

int RunWaylandSaver(const SaverOptions& options) {
    SetUpEndingSignals();
    WaylandRun run;
    // The connection reads WAYLAND_SOCKET and then takes it out of the environment.
    const char* socket = std::getenv("WAYLAND_SOCKET");
    run.handedOver = socket != nullptr && *socket != '\0';
    const char* only = std::getenv("SWAYLOCK_PLUGIN_OUTPUT_NAME");
    if (only != nullptr && *only != '\0') run.onlyOutput = only;
    run.zoom = static_cast<std::int32_t>(options.zoom);
    run.display = wl_display_connect(nullptr);
    if (run.display == nullptr) {
        std::fprintf(stderr, "pellinscr: cannot connect to the Wayland compositor\n");
        return 1;
    }
    run.registry = wl_display_get_registry(run.display);
    wl_registry_add_listener(run.registry, &RegistryListener, &run);
    wl_display_roundtrip(run.display);
    const char* missing = nullptr;
    if (!ChooseRole(run, options.window ? WaylandRole::Window : options.role, missing)) {
        std::fprintf(stderr, "pellinscr: %s\n", missing);
        Disconnect(run);
        return 1;
    }
    // Outputs that told their mode and scale during the round trip get their surfaces now.
    run.roleChosen = true;
    for (auto& s : run.screens) {
        if (s->described && s->surface == nullptr) MakeSurface(run, *s);
    }
    {
        SaverRenderer renderer(options.points, options.firstFrame);
        run.renderer = &renderer;
        RunFrames(run, options);
        run.renderer = nullptr;
    }
    // A connection handed over and then closed is how the program that started this one (a
    // locker, when it unlocks) ends it: an ordinary end. Refused by the compositor, the run is
    // told of it either way.
    if (run.connectionLost && !EndSignalled() &&
        !(run.handedOver && wl_display_get_error(run.display) != EPROTO)) {
        std::fprintf(stderr, "pellinscr: lost the connection to the Wayland compositor\n");
        wl_display_disconnect(run.display);
        return 1;
    }
    Disconnect(run);
    return 0;
}
