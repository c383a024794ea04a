// Reading the screen-saver command line: past the program's name, the mode letter after the
// first slash and the handle.
#include "windows/command_line.h"

#include "common/format_decimal.h"

namespace {
// The switch must start within this many characters of the end of the program's name.
constexpr int SwitchSearchLength = 254;
// Longest handle text read, and how far ParseDecimal looks for the end of its text.
constexpr int MaxHandleDigits = 10;
constexpr int HandleTextProbe = 12;

// Where the arguments start: past the program's own name, which runs from a leading quote to the
// closing one (or the end of the line), or else up to the first blank or tab, as Windows reads it.
// A path may hold slashes and be of any length, so the switch is looked for only after it.
const char* SkipProgramName(const char* line) {
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') ++line;
        return *line == '"' ? line + 1 : line;
    }
    while (*line != '\0' && *line != ' ' && *line != '\t') ++line;
    return line;
}
}  // namespace

std::uint32_t ParseDecimal(const char* text) {
    int length = 0;
    while (length < HandleTextProbe && text[length] != '\0') ++length;
    if (length == 0 || length > MaxHandleDigits) return 0;

    // Read from the end, so that whatever separates the letter from the number does not matter.
    std::uint32_t value = 0, place = 1;
    for (int k = length - 1; k >= 0 && text[k] >= '0' && text[k] <= '9'; --k) {
        value += static_cast<std::uint32_t>(text[k] - '0') * place;
        place *= DecimalBase;
    }
    return value;
}

LaunchRequest ReadCommandLine(const char* commandLine) {
    const char* arguments = SkipProgramName(commandLine);
    int slash = 0;
    while (slash < SwitchSearchLength && arguments[slash] != '\0' && arguments[slash] != '/')
        ++slash;
    if (slash == SwitchSearchLength || arguments[slash] != '/' || arguments[slash + 1] == '\0')
        return {SaverMode::Configure, 0};

    // Adding 0x20 below 0x60 lowers A-Z and moves digits, blanks and punctuation to codes that
    // name no mode.
    unsigned char letter = static_cast<unsigned char>(arguments[slash + 1]);
    if (letter < 0x60) letter = static_cast<unsigned char>(letter + 0x20);
    const char* handleText = arguments + slash + 2;

    switch (letter) {
        case 's': return {SaverMode::FullScreen, 0};
        case 'p': return {SaverMode::Preview, ParseDecimal(handleText)};
        case 'a': return {SaverMode::ChangePassword, ParseDecimal(handleText)};
        default: return {SaverMode::Configure, ParseDecimal(handleText)};
    }
}
