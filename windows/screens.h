// The monitors as the full-screen saver sees them: read from the system by the UI thread, kept
// there for the readout, and handed whole to the render thread, which never sees a layout half
// replaced.
#pragma once

#include "common/handoff.h"
#include "common/screen_layout.h"

// The layout the UI thread read last. Before any (and so in preview) it places the readout at
// (10, 10) and shows the frame nowhere.
extern ScreenLayout screenLayout;

// The same layout on its way to the render thread, which takes it at the start of each blit.
extern Handoff<ScreenLayout> layoutHandoff;

// The virtual screen and every monitor on it, in physical pixels (the program is aware of each
// monitor's DPI).
ScreenLayout ReadScreenLayout();

// Makes layout the UI thread's and hands it to the render thread.
void ShareScreenLayout(const ScreenLayout& layout);
