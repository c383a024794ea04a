// Ten-digit decimal formatting of unsigned numbers, and the one text buffer its two users share.
#pragma once

#include <cstdint>

// Base of every decimal text the program reads or writes.
inline constexpr std::uint32_t DecimalBase = 10;

// Shared text buffer of the two users of FormatDecimal: the frame-rate readout (drawing modes)
// and the trackbar tooltip (configure mode). One process runs one mode, so they never meet.
extern char numberText[11];

// Writes value as exactly ten zero-padded decimal digits into text[0..9] and a terminating zero
// into text[10]. Returns a pointer to the first digit that is not '0', or to the last digit when
// value is 0.
char* FormatDecimal(std::uint32_t value, char* text);
