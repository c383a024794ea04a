// The point-count setting in the current user's registry.
#pragma once

#include <cstdint>

#include "common/saver_settings.h"

// Where the point count lives in the current user's registry hive.
inline constexpr const char* SettingsKeyPath = "SOFTWARE\\Pellin_s\\Pellin Soft ScreenSaver";
inline constexpr const char* SettingsValueName = "NPoints";

// Returns the stored point count, or DefaultSaverPoints when none can be read, and leaves it in
// NPoints.
std::uint32_t ReadSettings();

// Stores count as the point count, creating the key on first use, and leaves it in NPoints.
void SaveSettings(std::uint32_t count);
