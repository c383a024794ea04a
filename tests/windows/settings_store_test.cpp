// The point-count setting in the test prefix's registry (HKEY_CURRENT_USER of the Wine prefix).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/scene.h"
#include "windows/settings_store.h"

namespace {

// Checks ReadSettings and SaveSettings against the real registry, each test starting and ending
// without the saver's key and with NPoints at 0. Stored values are planted through raw registry
// calls and read back through ReadSettings, while saved ones are inspected raw, so neither
// function is tested only against the other. Both the returned number and the global NPoints are
// checked, since reading has to set both.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        // The result is ignored because the key is normally absent here; the call removes the key
        // itself along with everything below it.
        RegDeleteTreeA(HKEY_CURRENT_USER, "SOFTWARE\\Pellin_s");
        NPoints = 0;
    }

    static bool KeyExists(const char* path) {
        HKEY key;
        // Any failure to open counts as absent, not just a missing key.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    static void Store(DWORD type, const std::vector<BYTE>& data) {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // REG_NONE with no bytes leaves the key without the value, a different case from having no
        // key at all.
        if (type != REG_NONE || !data.empty())
            RegSetValueExA(key, SettingsValueName, 0, type, data.data(), static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }
};

TEST_F(SettingsStore, WithoutKeyReadsDefaultAndCreatesNothing) {
    EXPECT_EQ(ReadSettings(), 5000u);
    EXPECT_EQ(NPoints, 5000u);
    EXPECT_FALSE(KeyExists("SOFTWARE\\Pellin_s"));
}

struct StoredCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
    std::uint32_t read;
};

TEST_F(SettingsStore, ReadTakesWhateverFitsIntoFourBytes) {
    // Bytes are listed lowest first, as the registry keeps a REG_DWORD: C0 D4 01 00 is 0x0001D4C0,
    // which is 120000.
    const StoredCase cases[] = {
        {"key without value", REG_NONE, {}, 5000},
        {"dword 250", REG_DWORD, {0xFA, 0, 0, 0}, 250},
        {"dword 0", REG_DWORD, {0, 0, 0, 0}, 0},
        {"dword above the trackbar's range", REG_DWORD, {0xC0, 0xD4, 0x01, 0}, 120000},
        {"dword all ones", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
        // Any other four bytes are read as the platform's own number: big-endian 1000 is huge.
        {"big-endian dword", REG_DWORD_BIG_ENDIAN, {0, 0, 0x03, 0xE8}, 0xE8030000u},
        // Shorter data replaces the default's low bytes only: 5000 is 0x1388.
        {"two binary bytes", REG_BINARY, {0x34, 0x12}, 0x1234},
        {"one binary byte", REG_BINARY, {0x07}, 0x1307},
        {"short string", REG_SZ, {'1', '2', 0}, 0x3231},
        {"eight bytes are too long", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 5000},
    };
    for (const StoredCase& c : cases) {
        // Without this, the value of the previous case would still be there for one that stores
        // none.
        Clear();
        Store(c.type, c.data);
        EXPECT_EQ(ReadSettings(), c.read) << c.name;
        EXPECT_EQ(NPoints, c.read) << c.name;
    }
}

TEST_F(SettingsStore, SaveCreatesBothLevelsAndOneDwordValue) {
    SaveSettings(1234);
    EXPECT_EQ(NPoints, 1234u);
    SaveSettings(777);
    // Saving over an existing value, even an equal one, must leave a single value behind.
    SaveSettings(777);

    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0, subkeys = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    DWORD type = 0, data = 0, size = sizeof data;
    RegQueryValueExA(key, SettingsValueName, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data, 777u);

    // Forget the saved number, so that 777 can only come from the registry.
    NPoints = 0;
    EXPECT_EQ(ReadSettings(), 777u);
}

}  // namespace
