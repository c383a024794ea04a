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
    // The lines Windows itself writes: the path quoted, or in its short form, then the switch.
    {"\"C:\\WINDOWS\\system32\\PellinScr.scr\" /s", SaverMode::FullScreen, 0},
    {"C:\\WINDOWS\\system32\\PELLIN~1.SCR /p 1234", SaverMode::Preview, 1234},
    {"C:\\WINDOWS\\system32\\PELLIN~1.SCR /c:1234", SaverMode::Configure, 1234},
    {"C:\\WINDOWS\\system32\\PELLIN~1.SCR /a 5678", SaverMode::ChangePassword, 5678},
    {"C:\\WINDOWS\\system32\\PELLIN~1.SCR", SaverMode::Configure, 0},
    // A "/" in the program's own name, quoted or not, is no switch.
    {"\"C:/WINDOWS/system32/PellinScr.scr\" /s", SaverMode::FullScreen, 0},
    {"C:/pellin/PellinScr.scr /p 1234", SaverMode::Preview, 1234},
    {"C:/Windows/saver.scr\t/c:77", SaverMode::Configure, 77},
    {"\"C:/Program Files/Pellin Scr/PellinScr.scr\" /p 1234", SaverMode::Preview, 1234},
    {"\"C:\\Program Files\\PellinScr.scr\"/a 9", SaverMode::ChangePassword, 9},
    {"C:/s", SaverMode::Configure, 0},
    {"\"C:/s\"", SaverMode::Configure, 0},
    {"\"C:/s", SaverMode::Configure, 0},  // no closing quote: all of it is the name
    {"\"", SaverMode::Configure, 0},
    {"", SaverMode::Configure, 0},
    {" /s", SaverMode::FullScreen, 0},  // an empty name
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

TEST(ReadCommandLine, SwitchMustStartWithin254CharactersAfterTheProgramsName) {
    // The name, however long, is passed over; from its end, the "/" as character 253 (index 253)
    // is the last one looked at, and one further is not seen.
    const std::string longPath = "C:/" + std::string(300, 'd') + "/PellinScr.scr";
    for (const std::string& name : {std::string("scr"), longPath, "\"" + longPath + "\""}) {
        SCOPED_TRACE(name.size());
        const std::string seen = name + std::string(253, ' ') + "/p 42";
        const std::string unseen = name + std::string(254, ' ') + "/p 42";
        EXPECT_EQ(ReadCommandLine(seen.c_str()).mode, SaverMode::Preview);
        EXPECT_EQ(ReadCommandLine(seen.c_str()).handle, 42u);
        EXPECT_EQ(ReadCommandLine(unseen.c_str()).mode, SaverMode::Configure);
        EXPECT_EQ(ReadCommandLine(unseen.c_str()).handle, 0u);
    }
}

}  // namespace
