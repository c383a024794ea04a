// The end-to-end runs' hand on KWin, on the compositor WAYLAND_DISPLAY names, through protocols
// KWin offers only to programs it trusts (run with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1, to those
// of its own user):
//   kwin-control key          presses and releases the key A through its fake input, as a
//                             remote-control program does: its seat has no virtual keyboard
//   kwin-control turn OUTPUT  turns the output a quarter (its sides swap), as the display settings
//                             do: its virtual outputs all have one size
//   kwin-control scale OUTPUT FACTOR   scales the output by FACTOR (1.5, say)
// Exits 1, saying why, when the protocol is not offered or the change is refused.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"
#include "kde-output-device-v2-client-protocol.h"
#include "kde-output-management-v2-client-protocol.h"

namespace {

org_kde_kwin_fake_input* input = nullptr;
kde_output_management_v2* management = nullptr;
struct Device {
    kde_output_device_v2* device = nullptr;
    std::string name;
};
std::vector<std::unique_ptr<Device>> devices;

extern "C" void OnGeometry(void*, kde_output_device_v2*, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {}
extern "C" void OnMode(void*, kde_output_device_v2*, kde_output_device_mode_v2*) {}
extern "C" void OnDone(void*, kde_output_device_v2*) {}
extern "C" void OnScale(void*, kde_output_device_v2*, wl_fixed_t) {}
extern "C" void OnText(void*, kde_output_device_v2*, const char*) {}
extern "C" void OnNumber(void*, kde_output_device_v2*, std::int32_t) {}
extern "C" void OnFlags(void*, kde_output_device_v2*, std::uint32_t) {}
extern "C" void OnName(void* data, kde_output_device_v2*, const char* name) {
    static_cast<Device*>(data)->name = name;
}
const kde_output_device_v2_listener DeviceListener = {
    OnGeometry, OnMode, OnMode,  OnDone,  OnScale, OnText,  OnNumber, OnText,
    OnText,     OnText, OnFlags, OnFlags, OnFlags, OnFlags, OnName};

extern "C" void OnGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version) {
    // Version 4 of the fake input has the keys, version 2 of the output device the names.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        management = static_cast<kde_output_management_v2*>(
            wl_registry_bind(registry, name, &kde_output_management_v2_interface, 1));
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 && version >= 2) {
        auto d = std::make_unique<Device>();
        d->device = static_cast<kde_output_device_v2*>(
            wl_registry_bind(registry, name, &kde_output_device_v2_interface, 2));
        kde_output_device_v2_add_listener(d->device, &DeviceListener, d.get());
        devices.push_back(std::move(d));
    }
}
extern "C" void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};

int outcome = -1;  // of the configuration: 0 applied, 1 failed, -1 not told yet
extern "C" void OnApplied(void*, kde_output_configuration_v2*) {
    outcome = 0;
}
extern "C" void OnFailed(void*, kde_output_configuration_v2*) {
    outcome = 1;
}
const kde_output_configuration_v2_listener ConfigurationListener = {OnApplied, OnFailed};

int PressKey(wl_display* display) {
    if (input == nullptr) {
        std::fprintf(stderr, "kwin-control: the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "kwin-control", "a key of the end-to-end checks");
    org_kde_kwin_fake_input_keyboard_key(input, KEY_A, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(input, KEY_A, WL_KEYBOARD_KEY_STATE_RELEASED);
    return wl_display_roundtrip(display) >= 0 ? 0 : 1;
}

// Turns the output a quarter, or with a scale given, scales it by that; 0 once the compositor has
// applied the change.
int ChangeOutput(wl_display* display, const char* output, const char* scale) {
    if (management == nullptr) {
        std::fprintf(stderr, "kwin-control: the compositor offers no output management\n");
        return 1;
    }
    wl_display_roundtrip(display);  // the devices' names
    for (const auto& d : devices) {
        if (d->name != output) continue;
        kde_output_configuration_v2* configuration =
            kde_output_management_v2_create_configuration(management);
        kde_output_configuration_v2_add_listener(configuration, &ConfigurationListener, nullptr);
        if (scale != nullptr) {
            kde_output_configuration_v2_scale(configuration, d->device,
                                              wl_fixed_from_double(std::strtod(scale, nullptr)));
        } else {
            kde_output_configuration_v2_transform(configuration, d->device, WL_OUTPUT_TRANSFORM_90);
        }
        kde_output_configuration_v2_apply(configuration);
        while (outcome < 0 && wl_display_dispatch(display) >= 0) {
        }
        if (outcome != 0) std::fprintf(stderr, "kwin-control: the compositor refused the change\n");
        return outcome == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "kwin-control: no output %s\n", output);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool key = argc == 2 && std::strcmp(argv[1], "key") == 0;
    const bool turn = argc == 3 && std::strcmp(argv[1], "turn") == 0;
    const bool scale = argc == 4 && std::strcmp(argv[1], "scale") == 0;
    if (!key && !turn && !scale) {
        std::fprintf(stderr,
                     "usage: kwin-control key | kwin-control turn OUTPUT | kwin-control scale "
                     "OUTPUT FACTOR\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "kwin-control: cannot connect to the Wayland compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, nullptr);
    wl_display_roundtrip(display);
    const int status =
        key ? PressKey(display) : ChangeOutput(display, argv[2], scale ? argv[3] : nullptr);
    wl_display_disconnect(display);
    return status;
}
