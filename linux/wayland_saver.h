// The Linux saver's run on Wayland: connects to the compositor of WAYLAND_DISPLAY, covers every
// output with a full-screen surface showing frame after frame, and follows outputs as they come,
// go and change, until an ending signal, a key or a button, or the compositor closing a surface.
// Returns the exit status: 0, or 1 when the compositor cannot be reached or the connection is lost.
#pragma once

#include "linux/saver_options.h"

int RunWaylandSaver(const SaverOptions& options);
