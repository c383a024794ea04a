// render-frames: renders the saver's frames without a window, into PGM, PNG or GIF files.
#include "tools/render-frames/export.h"

int main(int argc, char** argv) {
    return frame_export::RunRenderFrames(argc, argv);
}
