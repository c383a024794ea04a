// Entry of the X11 screen saver: reads the command line and the window handed over, then runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/saver_options.h"
#include "linux/x11_saver.h"

int main(int argc, char* argv[]) {
    const SaverParseResult parsed = ParseSaverCommandLine(argc, argv);
    if (parsed.status == SaverParse::Help) {
        std::fputs(SaverUsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 2;
    }
    std::string error = parsed.error;
    DrawTarget target = {};
    if (parsed.status == SaverParse::Run &&
        ChooseTarget(parsed.options, std::getenv("XSCREENSAVER_WINDOW"), target, error)) {
        return RunSaver(parsed.options, target);
    }
    std::fprintf(stderr, "pellinscr: %s\n", error.c_str());
    return 2;
}
