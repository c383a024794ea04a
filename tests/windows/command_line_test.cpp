// The saver's command lines, from a table of real inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "windows/command_line.h"

namespace {

struct DecimalCase {
    const char* text;
    std::uint32_t value;
};

const DecimalCase decimalCases[] = {
    {"1234", 1234},
    {" 1234", 1234},
    {":1234", 1234},
    {"0", 0},
    {"", 0},
    {"1234 ", 0},       // must end in a digit
    {"12x34", 34},      // only the run of digits at the end counts
    {"abc", 0},
    {"4294967295", 4294967295u},
    {"4294967296", 0},  // ten digits wrap modulo 2^32
    {"9999999999", static_cast<std::uint32_t>(9999999999ull)},
    {" 4294967295", 0},  // eleven characters are too many
    {"12345678901", 0},
    {"123456789012345", 0},
};

TEST(ParseDecimal, ReadsTheDigitsAtTheEnd) {
    for (const DecimalCase& c : decimalCases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

struct LineCase {
    const char* line;
    SaverMode mode;
    std::uint32_t handle;
};

const LineCase lineCases[] = {
    {"\"C:\\Windows\\PellinScr.scr\" /s", SaverMode::FullScreen, 0},
    {"\"C:\\Windows\\PellinScr.scr\" /S 1234", SaverMode::FullScreen, 0},
    {"\"C:\\Windows\\PellinScr.scr\" /s trailing text", SaverMode::FullScreen, 0},
    {"scr /p 1234", SaverMode::Preview, 1234},
    {"scr /P1234", SaverMode::Preview, 1234},
    {"scr /p:1234", SaverMode::Preview, 1234},
    {"scr /p 1234 ", SaverMode::Preview, 0},
    {"scr /p", SaverMode::Preview, 0},
    {"scr /p 0", SaverMode::Preview, 0},
    {"scr /c:1234", SaverMode::Configure, 1234},
    {"scr /C", SaverMode::Configure, 0},
    {"\"C:\\Windows\\PellinScr.scr\"", SaverMode::Configure, 0},
    {"scr /", SaverMode::Configure, 0},
    {"scr / c", SaverMode::Configure, 0},
    {"scr /x 99", SaverMode::Configure, 99},
    {"scr /1 99", SaverMode::Configure, 99},
    {"scr /a 1234", SaverMode::ChangePassword, 1234},
    {"scr /A", SaverMode::ChangePassword, 0},
    // Ten digits are read without a separator; a blank and ten digits are one character too many.
    {"scr /p4294967295", SaverMode::Preview, 4294967295u},
    {"scr /p 1234567890", SaverMode::Preview, 0},
    // The first "/" of the line counts, even inside the program's path.
    {"C:/Windows/saver.scr /s", SaverMode::Configure, 0},
    {"C:/s", SaverMode::FullScreen, 0},
    // Codes from 0x60 up are left as they are, so a backquote is no mode.
    {"scr /` 5", SaverMode::Configure, 5},
};

TEST(ReadCommandLine, PicksModeAndHandle) {
    for (const LineCase& c : lineCases) {
        const LaunchRequest r = ReadCommandLine(c.line);
        EXPECT_EQ(r.mode, c.mode) << c.line;
        EXPECT_EQ(r.handle, c.handle) << c.line;
    }
}

TEST(ReadCommandLine, SwitchMustStartWithin254Characters) {
    // The "/" as character 253 (index 253) is the last one looked at; one further is not seen.
    const std::string seen = std::string(253, 'x') + "/s";
    const std::string unseen = std::string(254, 'x') + "/s";
    EXPECT_EQ(ReadCommandLine(seen.c_str()).mode, SaverMode::FullScreen);
    EXPECT_EQ(ReadCommandLine(unseen.c_str()).mode, SaverMode::Configure);
    EXPECT_EQ(ReadCommandLine(unseen.c_str()).handle, 0u);
}

}  // namespace
