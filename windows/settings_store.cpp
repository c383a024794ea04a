// Reading and writing the point count in the current user's registry.
#include "windows/settings_store.h"

#include <windows.h>

#include "render/scene.h"

std::uint32_t ReadSettings() {
    HKEY key;
    const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, KEY_ALL_ACCESS, &key);
    NPoints = DefaultSaverPoints;
    if (opened == ERROR_SUCCESS) {
        // No type is asked for: whatever fits into four bytes is laid over the default. Longer
        // data fails the query, and the system may have left anything in the buffer by then, so
        // the value is read into a copy of the default and taken only when the query succeeds.
        std::uint32_t value = DefaultSaverPoints;
        DWORD size = sizeof value;
        if (RegQueryValueExA(key, SettingsValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                             &size) == ERROR_SUCCESS &&
            size <= sizeof value)
            NPoints = value;
        RegCloseKey(key);
    }
    return NPoints;
}

void SaveSettings(std::uint32_t count) {
    NPoints = count;
    HKEY key;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKeyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, SettingsValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&NPoints),
                       sizeof NPoints);
        RegCloseKey(key);
    }
}
