// What the Linux saver does with the errors the X server reports: a window of another program
// that is gone ends the run as that program closing it would; errors of a request that is
// allowed to fail are caught; any other ends the run with a message.
#pragma once

#include <X11/Xlib.h>

// Replaces Xlib's handlers, which would end the process at the first error, by the program's.
void InstallXErrorHandlers();

// The window whose disappearance ends the run quietly: BadWindow or BadDrawable naming it, or
// the error `badPicture` (RENDER's BadPicture) naming the picture drawn through onto it, which
// the server frees with the window.
void WatchWindow(Window window);
void WatchWindowPicture(XID picture, int badPicture);
bool WatchedWindowGone();

// True once an error not caught or watched has been reported on stderr.
bool XRequestFailed();

// Between these, errors are caught, not reported. Each waits for every request made so far to be
// answered, so that the catch holds the errors of the requests between them and no others;
// EndErrorCatch tells whether any failed.
void BeginErrorCatch(Display* display);
bool EndErrorCatch(Display* display);
