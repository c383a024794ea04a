// Reading the screen-saver command line: the mode letter after the first slash and the handle.
#include "windows/command_line.h"

#include "common/format_decimal.h"

namespace {
// The switch must start within this many characters of the command line.
constexpr int SwitchSearchLength = 254;
// Longest handle text read, and how far ParseDecimal looks for the end of its text.
constexpr int MaxHandleDigits = 10;
constexpr int HandleTextProbe = 12;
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
    int slash = 0;
    while (slash < SwitchSearchLength && commandLine[slash] != '\0' && commandLine[slash] != '/')
        ++slash;
    if (slash == SwitchSearchLength || commandLine[slash] != '/' || commandLine[slash + 1] == '\0')
        return {SaverMode::Configure, 0};

    // Adding 0x20 below 0x60 lowers A-Z and moves digits, blanks and punctuation to codes that
    // name no mode.
    unsigned char letter = static_cast<unsigned char>(commandLine[slash + 1]);
    if (letter < 0x60) letter = static_cast<unsigned char>(letter + 0x20);
    const char* handleText = commandLine + slash + 2;

    switch (letter) {
        case 's': return {SaverMode::FullScreen, 0};
        case 'p': return {SaverMode::Preview, ParseDecimal(handleText)};
        case 'a': return {SaverMode::ChangePassword, ParseDecimal(handleText)};
        default: return {SaverMode::Configure, ParseDecimal(handleText)};
    }
}
