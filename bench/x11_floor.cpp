// The least a saver that moves at 50 frames a second pays on X11, as a control for
// bench/program-cost: it wakes once a frame, changes one pixel of a square of shared image and
// puts that square on the root window with XShmPutImage, asking to hear when the server has read
// it, as pellinscr does with its frame. Nothing else is drawn.
//
// Usage: x11-floor [-side N] [-delay MICROSECONDS] [-root]
//   -side N puts an N x N square (1 by default; 480 is a whole frame), one pixel of it changed,
//   so that the server's copy can be measured apart from the wake-ups. -root is taken and ignored:
//   the root is drawn on.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint64_t NowMicroseconds() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000 +
           static_cast<std::uint64_t>(t.tv_nsec) / 1000;
}

int Fail(const char* what) {
    std::fprintf(stderr, "x11-floor: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned side = 1;
    std::uint64_t delay = 20000;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-side") == 0 && i + 1 < argc) {
            side = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "-delay") == 0 && i + 1 < argc) {
            delay = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "-root") != 0) {
            return Fail("usage: x11-floor [-side N] [-delay MICROSECONDS] [-root]");
        }
    }
    if (side < 1 || side > 4096) return Fail("-side takes 1 to 4096");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return Fail("cannot open the display");
    if (!XShmQueryExtension(display)) return Fail("the display has no shared memory");
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XShmSegmentInfo segment = {};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                    nullptr, &segment, side, side);
    if (image == nullptr) return Fail("cannot make the image");
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * side,
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) return Fail("cannot make the shared memory");
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(display, root, 0, nullptr);
    const int readEvent = XShmGetEventBase(display) + ShmCompletion;

    std::uint64_t next = NowMicroseconds();
    bool busy = false;
    for (unsigned frame = 0;; frame++) {
        // Asleep until the frame is due, woken by nothing else; by then the server has long read
        // the last square, and its event is taken with any others.
        const timespec due = {static_cast<time_t>(next / 1000000),
                              static_cast<long>(next % 1000000) * 1000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
        while (busy || XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == readEvent) busy = false;
        }
        next += delay;
        // One pixel changes, whatever the side: the program's work stays the least, while the
        // server copies the whole square.
        std::memset(image->data, static_cast<int>(frame & 0xFF), 4);
        XShmPutImage(display, root, gc, image, 0, 0, 0, 0, side, side, True);
        XFlush(display);
        busy = true;
    }
}
