// The program's version resource and manifest, read from the built .scr as Windows reads them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version.h"

namespace {

// Examines the file at SCR_PATH in two ways: through the version API, which copies the version
// data into a block for VerQueryValueA to search, and through the resource functions on the file
// mapped as data. VersionBlock makes that copy for both VersionResource tests and returns an empty
// vector when the size query fails, so they assert that it is not empty before querying. The
// pointers VerQueryValueA hands out lie inside the block, which must therefore outlive them.
std::vector<char> VersionBlock() {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(SCR_PATH, &handle);
    std::vector<char> block(size);
    if (size != 0) GetFileVersionInfoA(SCR_PATH, 0, size, block.data());
    return block;
}

TEST(VersionResource, FixedVersionsAndFlags) {
    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The path "\\" selects the root, the fixed-size record; a failure has to end the test here
    // because info is dereferenced below.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length));
    // 0.MAJOR.MINOR.0, two 16-bit numbers in each half.
    const DWORD high = 0u << 16 | VERSION_MAJOR, low = VERSION_MINOR << 16 | 0u;
    // With major 2 and minor 5, high is 0x00000002 and low is 0x00050000, which reads as 0.2.5.0.
    EXPECT_EQ(info->dwFileVersionMS, high);
    EXPECT_EQ(info->dwFileVersionLS, low);
    EXPECT_EQ(info->dwProductVersionMS, high);
    EXPECT_EQ(info->dwProductVersionLS, low);
    EXPECT_EQ(info->dwFileFlagsMask, 0u);
    EXPECT_EQ(info->dwFileFlags, 0u);
    EXPECT_EQ(info->dwFileOS, 0u);
    EXPECT_EQ(info->dwFileType, 0u);
    EXPECT_EQ(info->dwFileSubtype, 0u);
    EXPECT_EQ(info->dwFileDateMS, 0u);
    EXPECT_EQ(info->dwFileDateLS, 0u);
}

TEST(VersionResource, StringsAndTranslation) {
    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());
    const struct {
        const char* name;
        const char* value;
    } strings[] = {
        {"FileDescription", "Pellin_s Soft Screensaver"},
        {"FileVersion", VERSION_TEXT},
        {"InternalName", "Pellin_s Soft Screensaver"},
        {"OriginalFilename", "PellinScr.scr"},
    };
    for (const auto& s : strings) {
        char* text = nullptr;
        UINT length = 0;
        // The table's name is the language and code page in hex: 0409 and 04E4, which is 1252, the
        // same pair the translation entry must hold below.
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + s.name;
        ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << s.name;
        EXPECT_STREQ(text, s.value);
    }
    for (const char* name : {"CompanyName", "LegalCopyright"}) {
        char* text = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
        EXPECT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        // For strings the length counts the terminating null, so a present but empty value gives 1
        // and fails.
        EXPECT_GT(length, 1u) << name;
    }
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Here the length is in bytes: exactly one pair of 16-bit words.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);
}

TEST(Resources, LanguageNeutralVersionAndDpiAwareManifest) {
    HMODULE image = LoadLibraryExA(SCR_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    EXPECT_NE(FindResourceExA(image, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), neutral), nullptr);  // RT_VERSION
    HRSRC manifest = FindResourceExA(image, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), neutral);  // RT_MANIFEST
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
    // Resource data carries no terminating null of its own, so the resource's size bounds the
    // copy.
    const std::string xml(text, SizeofResource(image, manifest));
    EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
    const std::string identity = "version=\"0." + std::to_string(VERSION_MAJOR) + "." +
                                 std::to_string(VERSION_MINOR) + ".0\"";
    EXPECT_NE(xml.find(identity), std::string::npos) << identity;
    FreeLibrary(image);
}

}  // namespace
