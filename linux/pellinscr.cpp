// Entry of the Linux saver: reads the command line and the window handed over, then runs on
// Wayland or on X11.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/saver_options.h"
#include "linux/wayland_saver.h"
#include "linux/x11_saver.h"

int main(int argc, char* argv[]) {
    const SaverParseResult parsed = ParseSaverCommandLine(argc, argv);
    if (parsed.status == SaverParse::Help) {
        std::fputs(SaverUsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    std::string error = parsed.error;
    const char* handedOver = std::getenv("XSCREENSAVER_WINDOW");
    if (parsed.status == SaverParse::Run &&
        UsesWayland(parsed.options, std::getenv("WAYLAND_DISPLAY"), handedOver)) {
        return RunWaylandSaver(parsed.options);
    }
    DrawTarget target = {};
    if (parsed.status == SaverParse::Run &&
        ChooseTarget(parsed.options, handedOver, target, error)) {
        return RunSaver(parsed.options, target);
    }
    std::fprintf(stderr, "pellinscr: %s\n", error.c_str());
    return 2;
}
