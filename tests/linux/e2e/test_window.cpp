// The end-to-end runs' X client, standing in for the programs that give pellinscr a window:
//   test-window make WIDTH HEIGHT   makes a mapped window at (20, 20), its background blue, prints
//                                   its id in hex and keeps it until the client is ended
//   test-window input-only W H      the same, but an input-only window, on which nothing can be
//                                   drawn
//   test-window close ID            asks the window's owner to close it, as a window manager's
//                                   close button does (WM_DELETE_WINDOW)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Make(Display* display, unsigned width, unsigned height, bool inputOnly) {
    const int screen = DefaultScreen(display);
    XColor blue = {};
    blue.red = 0x3030;
    blue.green = 0x6060;
    blue.blue = 0xA0A0;
    XAllocColor(display, DefaultColormap(display, screen), &blue);
    XSetWindowAttributes none = {};
    const Window window = inputOnly
                              ? XCreateWindow(display, RootWindow(display, screen), 20, 20, width,
                                              height, 0, 0, InputOnly, CopyFromParent, 0, &none)
                              : XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20,
                                                    width, height, 0, 0, blue.pixel);
    XStoreName(display, window, "test-window");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    std::fflush(stdout);
    // The server destroys the window when a signal ends the client.
    while (true) pause();
}

int Close(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "test-window: no display\n");
        return 1;
    }
    if (argc == 4 &&
        (std::strcmp(argv[1], "make") == 0 || std::strcmp(argv[1], "input-only") == 0)) {
        return Make(display, static_cast<unsigned>(std::atoi(argv[2])),
                    static_cast<unsigned>(std::atoi(argv[3])), argv[1][0] == 'i');
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return Close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
    }
    std::fprintf(stderr, "usage: test-window make|input-only WIDTH HEIGHT | close ID\n");
    return 2;
}
