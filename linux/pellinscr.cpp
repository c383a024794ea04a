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
    if (parsed.status == SaverParse::Version) {
        std::fputs(SaverVersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    std::string error = parsed.error;
    const char* handedOver = std::getenv("XSCREENSAVER_WINDOW");
    // A connection handed over (as a locker hands one to the program it draws as its background)
    // is a Wayland session as much as a compositor's name.
    const char* handedSocket = std::getenv("WAYLAND_SOCKET");
    const char* waylandDisplay = handedSocket != nullptr && *handedSocket != '\0'
                                     ? handedSocket
                                     : std::getenv("WAYLAND_DISPLAY");
    if (parsed.status == SaverParse::Run) {
        const std::string none =
            NoDisplayError(parsed.options, std::getenv("DISPLAY"), waylandDisplay);
        if (!none.empty()) {
            std::fprintf(stderr, "pellinscr: %s\n", none.c_str());
            return 1;
        }
    }
    if (parsed.status == SaverParse::Run &&
        UsesWayland(parsed.options, waylandDisplay, handedOver)) {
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
