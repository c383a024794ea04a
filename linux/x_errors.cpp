// The Linux saver's handlers of X errors and of a lost connection.
#include "linux/x_errors.h"

#include <cstdio>
#include <cstdlib>

namespace {
Window watchedWindow = 0;
XID watchedPicture = 0;
int badPictureCode = -1;
// Like requestFailed, this is set and never cleared, so a later poll still sees it.
bool watchedGone = false;
bool requestFailed = false;
bool catching = false;
bool caught = false;

int OnXError(Display* display, XErrorEvent* error) {
    if (catching) {
        caught = true;
        return 0;
    }
    if (error->resourceid == watchedWindow &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        watchedGone = true;
        return 0;
    }
    if (watchedPicture != 0 && error->resourceid == watchedPicture &&
        error->error_code == badPictureCode) {
        watchedGone = true;
        return 0;
    }
    char text[160];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "pellinscr: X error: %s (request %d.%d, resource 0x%lx)\n", text,
                 error->request_code, error->minor_code, error->resourceid);
    requestFailed = true;
    return 0;
}

// Xlib ends the process after this returns in any case; the message says why.
int OnConnectionLost(Display*) {
    std::fprintf(stderr, "pellinscr: the connection to the X server is lost\n");
    // Ends at once, without running atexit handlers or static destructors.
    std::_Exit(1);
}
}  // namespace

void InstallXErrorHandlers() {
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnConnectionLost);
}

void WatchWindow(Window window) {
    watchedWindow = window;
}
void WatchWindowPicture(XID picture, int badPicture) {
    watchedPicture = picture;
    badPictureCode = badPicture;
}
bool WatchedWindowGone() {
    return watchedGone;
}
bool XRequestFailed() {
    return requestFailed;
}

void BeginErrorCatch(Display* display) {
    // Must precede setting the flag, so that errors of earlier requests still reach the watched or
    // reported branch.
    XSync(display, False);
    catching = true;
    caught = false;
}

bool EndErrorCatch(Display* display) {
    // Must precede clearing the flag, or a late error of a caught request would be reported and
    // set requestFailed.
    XSync(display, False);
    catching = false;
    return caught;
}
