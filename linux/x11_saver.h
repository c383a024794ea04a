// The Linux saver's run on X11: opens the display and the window it draws on, then shows frame
// after frame, each at its delay after the last, until an ending signal, the user, the window's end
// or the frame count ends it.
#pragma once

#include "linux/saver_options.h"

// Runs the saver on the target and returns the exit status: 0 when it was ended, 1 when the
// display, the window or the X server failed it (one line on stderr says why).
int RunSaver(const SaverOptions& options, const DrawTarget& target);
