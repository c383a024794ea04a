// The end-to-end runs' Wayland client, standing in for what was on the screen before the saver:
// `wayland-window` makes an ordinary window (a terminal, say), tiled as the compositor places it,
// `wayland-window fullscreen` one full screen (a video), and `wayland-window panel` a bar along the
// top of an output on the layer shell's top layer, keeping its height free of windows. Each is
// filled with magenta at whatever size the compositor gives it, and kept until the client is
// ended.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// OnGlobal fills these four during main's first roundtrip; one the compositor does not offer stays
// null. The window kinds need the first three, the panel needs layers as well.
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
xdg_wm_base* base = nullptr;
zwlr_layer_shell_v1* layers = nullptr;
wl_surface* surface = nullptr;
// The size of the next buffer. A configure handler must set both before Fill reads them, since
// they start at 0.
std::int32_t width = 0, height = 0;

// Each global is bound at a fixed version. Version 4 of wl_compositor is the one whose surfaces
// take wl_surface_damage_buffer, which Fill uses.
extern "C" void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        base =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layers = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
    }
}
extern "C" void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

// The compositor pings to learn whether the client still responds; without the pong carrying the
// same serial it may treat the window as hung.
extern "C" void OnPing(void*, xdg_wm_base* b, std::uint32_t serial) {
    xdg_wm_base_pong(b, serial);
}
const xdg_wm_base_listener BaseListener = {OnPing};

// A width or height of 0 leaves that side to the client, so 0 x 0 gives 400 x 300. This only
// stores the size: the xdg_surface configure event that ends the sequence makes OnSurfaceConfigure
// draw it.
extern "C" void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t w, std::int32_t h,
                                    wl_array*) {
    width = w > 0 ? w : 400;
    height = h > 0 ? h : 300;
}
// A request to close is ignored, so the window stays until the process is ended.
extern "C" void OnToplevelClose(void*, xdg_toplevel*) {}
// With xdg_wm_base bound at version 1, this event and the next, which later versions added, do not
// arrive; the handlers fill the listener's slots.
extern "C" void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
extern "C" void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ToplevelListener = {OnToplevelConfigure, OnToplevelClose,
                                                OnToplevelBounds, OnToplevelCapabilities};

// A magenta buffer of the configured size, attached, damaged whole and committed.
void Fill() {
    // Four bytes a pixel: 400 x 300 takes 480000. The cast comes first so that the whole product
    // is worked out in std::size_t.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    const int memory = memfd_create("wayland-window", MFD_CLOEXEC);
    if (memory < 0 || ftruncate(memory, static_cast<off_t>(bytes)) != 0) return;
    void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (pixels == MAP_FAILED) return;
    // Red and blue full, green none; the top byte is ignored in XRGB8888.
    std::fill_n(static_cast<std::uint32_t*>(pixels), bytes / 4, 0xFFFF00FFu);
    // The mapping is shared, so the pixels stay in the memory file once it is unmapped.
    munmap(pixels, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, memory, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
    // pool was created, so both can go before the commit.
    wl_shm_pool_destroy(pool);
    close(memory);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

extern "C" void OnSurfaceConfigure(void*, xdg_surface* shell, std::uint32_t serial) {
    // The acknowledgement has to come before the commit in Fill, which then counts as the answer
    // to this configure.
    xdg_surface_ack_configure(shell, serial);
    Fill();
}
const xdg_surface_listener SurfaceListener = {OnSurfaceConfigure};

// The size is taken as told: the panel asks for width 0, so its real width is known only from
// here.
extern "C" void OnLayerConfigure(void*, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                 std::uint32_t w, std::uint32_t h) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    Fill();
}
extern "C" void OnLayerClosed(void*, zwlr_layer_surface_v1*) {}
const zwlr_layer_surface_v1_listener LayerListener = {OnLayerConfigure, OnLayerClosed};

// The panel's height, in surface units.
constexpr std::uint32_t PanelHeight = 40;

}  // namespace

// Without an argument, or with a word other than panel and fullscreen, this makes an ordinary
// window.
int main(int argc, char* argv[]) {
    const char* kind = argc > 1 ? argv[1] : "window";
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wayland-window: no compositor\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &RegistryListener, nullptr);
    // Once this returns, the globals offered at connection have gone through OnGlobal, so a null
    // pointer below means not offered.
    wl_display_roundtrip(display);
    if (compositor == nullptr || shm == nullptr || base == nullptr) return 1;
    xdg_wm_base_add_listener(base, &BaseListener, nullptr);
    surface = wl_compositor_create_surface(compositor);
    if (std::strcmp(kind, "panel") == 0) {
        if (layers == nullptr) return 1;
        // The null output leaves the choice of output to the compositor.
        zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
            layers, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP, "panel");
        zwlr_layer_surface_v1_add_listener(layer, &LayerListener, nullptr);
        zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Width 0 asks the compositor for the width between the anchored edges; the protocol
        // allows it only with both left and right anchored.
        zwlr_layer_surface_v1_set_size(layer, 0, PanelHeight);
        zwlr_layer_surface_v1_set_exclusive_zone(layer, PanelHeight);
    } else {
        xdg_surface* shell = xdg_wm_base_get_xdg_surface(base, surface);
        xdg_surface_add_listener(shell, &SurfaceListener, nullptr);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(shell);
        xdg_toplevel_add_listener(toplevel, &ToplevelListener, nullptr);
        xdg_toplevel_set_app_id(toplevel, "wayland-window");
        if (std::strcmp(kind, "fullscreen") == 0) xdg_toplevel_set_fullscreen(toplevel, nullptr);
    }
    // This first commit carries no buffer. It asks for the first configure, and the protocol
    // forbids attaching a buffer before that has been acknowledged.
    wl_surface_commit(surface);
    // All drawing happens in the handlers called from here; the loop ends when the connection
    // fails.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
