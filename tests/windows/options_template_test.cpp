// The options dialog's template and the program's icon, read from the built .scr as Windows
// reads them, word by word.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "version.h"
#include "windows/options_dialog.h"

namespace {

// Opens the built screen saver as plain data before each test and compares its dialog template,
// home page address and icon group with expected values. The fixture copies a resource's bytes out
// of the mapped image, and TemplateReader walks that copy as a cursor: each read moves it on, so
// the expectations must stay in the order of the stored fields. Version strings take a separate
// route, from the file by its path.
const WORD Neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        image = LoadLibraryExA(SCR_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override { FreeLibrary(image); }

    // Returns a copy, so the bytes do not depend on the mapped image, or an empty vector when the
    // lookup finds nothing.
    std::vector<BYTE> Resource(WORD type, WORD id) const {
        HRSRC found = FindResourceExA(image, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), Neutral);
        if (found == nullptr) return {};
        const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(image, found)));
        return std::vector<BYTE>(data, data + SizeofResource(image, found));
    }

    // Gives an empty string on failure: a size of 0 leaves the block empty, which stops the chain
    // before the other calls. The path's 040904E4 is language 0x0409 and code page 0x04E4, which
    // is 1252.
    std::string VersionString(const char* name) const {
        DWORD handle = 0;
        std::vector<char> block(GetFileVersionInfoSizeA(SCR_PATH, &handle));
        char* text = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (block.empty() || !GetFileVersionInfoA(SCR_PATH, 0, static_cast<DWORD>(block.size()), block.data()) ||
            !VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length))
            return {};
        return text;
    }

    HMODULE image = nullptr;
};

// Reads a template in its own order: words, Unicode texts and ordinals.
struct TemplateReader {
    const BYTE* at;
    const BYTE* end;

    bool Fits(std::size_t bytes) const { return at + bytes <= end; }
    // Moves on by two even when fewer bytes are left, and then gives 0. Reading past the end thus
    // yields zeros, and the cursor beyond end stays as evidence for the dialog test's last check.
    WORD Word() {
        WORD w = 0;
        if (Fits(2)) std::memcpy(&w, at, 2);
        at += 2;
        return w;
    }
    DWORD Dword() {
        // The low word needs its own statement: C++ leaves the order of the operands of | open, so
        // two reads in one expression could swap the halves.
        const DWORD low = Word();
        return low | (DWORD{Word()} << 16);
    }
    short Short() { return static_cast<short>(Word()); }
    // A text as UTF-8, or "#n" for the ordinal form 0xFFFF, n.
    std::string Text() {
        if (Fits(2) && at[0] == 0xFF && at[1] == 0xFF) {
            Word();
            char ordinal[8];
            std::snprintf(ordinal, sizeof ordinal, "#%u", unsigned{Word()});
            return ordinal;
        }
        std::wstring wide;
        for (WORD c = Word(); c != 0 && Fits(0); c = Word()) wide += static_cast<wchar_t>(c);
        // A UTF-16 unit takes at most three bytes in UTF-8, and the extra one holds the
        // terminator. The call counts that terminator, so 1 comes off: an empty text gives 1 and
        // is resized to 0.
        std::string utf8(wide.size() * 3 + 1, '\0');
        utf8.resize(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()),
                                        nullptr, nullptr) - 1);
        return utf8;
    }
    // Counts from the template's start, not from the address in memory: offset 50 moves on to 52.
    void AlignToDword(const BYTE* start) {
        while ((at - start) % 4 != 0) ++at;
    }
};

// The standard control classes are stored by name or by their ordinal.
std::string ClassName(const std::string& stored) {
    if (stored == "#128") return "BUTTON";
    if (stored == "#130") return "STATIC";
    return CharUpperA(std::string(stored).data());
}

TEST_F(ProgramResources, OptionsDialogTemplate) {
    const std::vector<BYTE> bytes = Resource(5, OptionsDialogId);  // RT_DIALOG
    ASSERT_FALSE(bytes.empty());
    TemplateReader in{bytes.data(), bytes.data() + bytes.size()};

    // The plain form starts with its style; the extended form would start with 1, 0xFFFF.
    EXPECT_EQ(in.Dword(), 0x80C808C0u);
    EXPECT_EQ(in.Dword(), 0u) << "extended style";
    const WORD count = in.Word();
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 0);
    EXPECT_EQ(in.Short(), 216);
    EXPECT_EQ(in.Short(), 161);
    EXPECT_EQ(in.Text(), "") << "menu";
    EXPECT_EQ(in.Text(), "") << "class";
    EXPECT_EQ(in.Text(), "Pellin_s Soft Screensaver v" VERSION_TEXT);
    EXPECT_EQ(in.Word(), 8) << "point size";
    EXPECT_EQ(in.Text(), "MS Sans Serif");
    ASSERT_EQ(count, 12);

    const std::string notice = VersionString("LegalCopyright");
    const std::string aboutEnd = "It does not use DirectX(R), OpenGL\u2122 or other 3D libraries.";
    const struct {
        WORD id;
        const char* className;
        std::string text;  // empty for the two texts checked below
        DWORD style;
        short x, y, cx, cy;
    } controls[] = {
        {120, "BUTTON", "Options", 0x50020007, 5, 5, 205, 50},
        {114, "STATIC", "Density of the points", 0x50000000, 15, 15, 100, 9},
        {1, "BUTTON", "OK", 0x50010301, 50, 140, 48, 14},
        {2, "BUTTON", "Cancel", 0x50010300, 106, 140, 48, 14},
        {111, "BUTTON", "Apply", 0x50010300, 162, 140, 48, 14},
        {113, "MSCTLS_TRACKBAR32", "", 0x50000000, 15, 25, 190, 17},
        {121, "BUTTON", "About", 0x50020007, 5, 55, 205, 80},
        {0xFFFF, "STATIC", "Pellin_s Soft Screensaver v" VERSION_TEXT ".", 0x50000000, 45, 70, 155, 9},
        {0xFFFF, "STATIC", notice, 0x50000000, 15, 98, 185, 9},
        {112, "STATIC", HomePageUrl, 0x50000000, 45, 83, 155, 10},
        {0xFFFF, "STATIC", "(about text)", 0x50000000, 15, 110, 185, 19},
        {0xFFFF, "STATIC", "#102", 0x50000003, 15, 70, 20, 20},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.text);
        in.AlignToDword(bytes.data());
        ASSERT_TRUE(in.Fits(18));
        EXPECT_EQ(in.Dword(), c.style);
        EXPECT_EQ(in.Dword(), 0u) << "extended style";
        EXPECT_EQ(in.Short(), c.x);
        EXPECT_EQ(in.Short(), c.y);
        EXPECT_EQ(in.Short(), c.cx);
        EXPECT_EQ(in.Short(), c.cy);
        EXPECT_EQ(in.Word(), c.id);
        EXPECT_EQ(ClassName(in.Text()), c.className);
        const std::string text = in.Text();
        if (c.text == "(about text)") {
            ASSERT_GT(text.size(), aboutEnd.size() + 2);
            EXPECT_EQ(text.substr(text.size() - aboutEnd.size()), aboutEnd);
            EXPECT_EQ(text.substr(text.size() - aboutEnd.size() - 2, 2), ". ") << "a first sentence before it";
        } else {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(in.Word(), 0) << "creation data";
    }
    EXPECT_FALSE(notice.empty());
    EXPECT_LE(in.at, in.end);
}

TEST_F(ProgramResources, HomePageIsHttpsAndPartOfCompanyName) {
    EXPECT_EQ(std::string(HomePageUrl).rfind("https://", 0), 0u);
    EXPECT_NE(VersionString("CompanyName").find(HomePageUrl), std::string::npos);
}

TEST_F(ProgramResources, IconGroupOfTwoSixteenColourPictures) {
    const std::vector<BYTE> group = Resource(14, ProgramIconId);  // RT_GROUP_ICON
    ASSERT_EQ(group.size(), 6u + 2 * 14u);
    TemplateReader in{group.data(), group.data() + group.size()};
    EXPECT_EQ(in.Word(), 0);
    EXPECT_EQ(in.Word(), 1) << "icon, not cursor";
    ASSERT_EQ(in.Word(), 2);
    const struct {
        BYTE size;
        // Header, 16 palette entries, 4-bit pixels and a 1-bit mask with rows padded to four
        // bytes: 40 + 64 + 128 + 64 = 296 for 16 x 16, and 40 + 64 + 512 + 128 = 744 for 32 x 32.
        DWORD bytes;
    } pictures[] = {{16, 296}, {32, 744}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(int{p.size});
        const WORD sizes = in.Word();
        EXPECT_EQ(LOBYTE(sizes), p.size);
        EXPECT_EQ(HIBYTE(sizes), p.size);
        EXPECT_EQ(in.Word(), 16) << "colours, reserved";
        EXPECT_EQ(in.Word(), 1) << "planes";
        EXPECT_EQ(in.Word(), 4) << "bits per pixel";
        EXPECT_EQ(in.Dword(), p.bytes);
        // The group names its pictures by resource id, and the size it states must be that of the
        // icon found there.
        const WORD id = in.Word();
        EXPECT_EQ(Resource(3, id).size(), p.bytes) << "icon image " << id;  // RT_ICON
    }
}

}  // namespace
