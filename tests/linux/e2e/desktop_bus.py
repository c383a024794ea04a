# The end-to-end runs' calls to KWin and GNOME Shell on their session bus, run as the user the
# compositor runs as, DBUS_SESSION_BUS_ADDRESS pointing at its bus:
#   kwin-shot OUTPUT      a screenshot of one output in its own pixels (ScreenShot2), as PPM on
#                         standard output
#   gnome-shot MONITOR    a screenshot of one monitor (the Shell's Screenshot, which answers only
#                         the screenshot tool's name: this owns it), as PNG on standard output
#   gnome-keys            the key A pressed and released every fifth of a second, for up to 30 s
#                         or until ended (mutter's remote desktop, whose keyboard is on the seat
#                         from the first key: a client takes it only after that key)
# Exits 1 with the error on standard error when a call fails.
import os
import sys
import tempfile
import time

import dbus


def kwin_shot(bus, output):
    shots = bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2")
    read_end, write_end = os.pipe()
    # KWin writes the pixels into the pipe after it has answered.
    # In the output's own pixels, not its size in the surfaces' units.
    options = dbus.Dictionary({"native-resolution": True}, signature="sv")
    info = shots.CaptureScreen(output, options,
                               dbus.types.UnixFd(write_end),
                               dbus_interface="org.kde.KWin.ScreenShot2")
    os.close(write_end)
    data = bytearray()
    while chunk := os.read(read_end, 1 << 20):
        data += chunk
    width, height, stride = int(info["width"]), int(info["height"]), int(info["stride"])
    # QImage's 32-bit formats: blue, green, red and alpha bytes, each row `stride` long.
    rgb = bytearray()
    for row in range(height):
        line = data[row * stride:row * stride + width * 4]
        pixels = bytearray(width * 3)
        pixels[0::3], pixels[1::3], pixels[2::3] = line[2::4], line[1::4], line[0::4]
        rgb += pixels
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + rgb)


def gnome_monitor_area(bus, connector):
    config = bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig")
    _, monitors, logical, _ = config.GetCurrentState(
        dbus_interface="org.gnome.Mutter.DisplayConfig")
    for (name, *_), modes, _ in monitors:
        if name != connector:
            continue
        mode = next(m for m in modes if m[6].get("is-current"))
        for x, y, _, _, _, held, _ in logical:
            if any(m[0] == connector for m in held):
                return int(x), int(y), int(mode[1]), int(mode[2])
    raise SystemExit(f"no monitor {connector}")


def gnome_shot(bus, connector):
    x, y, width, height = gnome_monitor_area(bus, connector)
    bus.request_name("org.gnome.Screenshot")
    shell = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "shot.png")
        done, _ = shell.ScreenshotArea(x, y, width, height, False, path,
                                       dbus_interface="org.gnome.Shell.Screenshot")
        if not done:
            raise SystemExit("the screenshot failed")
        with open(path, "rb") as shot:
            sys.stdout.buffer.write(shot.read())


def gnome_keys(bus):
    desktop = bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
    path = desktop.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
    session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                             "org.gnome.Mutter.RemoteDesktop.Session")
    session.Start()
    key_a = 30  # the evdev code
    for _ in range(150):
        session.NotifyKeyboardKeycode(key_a, True)
        session.NotifyKeyboardKeycode(key_a, False)
        time.sleep(0.2)
    session.Stop()


def main():
    bus = dbus.SessionBus()
    try:
        match sys.argv[1:]:
            case ["kwin-shot", output]:
                kwin_shot(bus, output)
            case ["gnome-shot", monitor]:
                gnome_shot(bus, monitor)
            case ["gnome-keys"]:
                gnome_keys(bus)
            case _:
                raise SystemExit("usage: desktop_bus.py kwin-shot OUTPUT | gnome-shot MONITOR | gnome-keys")
    except dbus.DBusException as error:
        raise SystemExit(str(error))


main()
