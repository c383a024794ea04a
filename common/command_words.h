// Reading the words of a command line: the numbers of the options, and a word quoted for a
// message. Shared by render-frames and the X11 saver.
#pragma once

#include <cstdint>
#include <string>

// Quotes a command-line word for a message, with control characters and bytes above ASCII shown
// as \xNN, so that the message stays on one line and sends the terminal nothing it could act on.
std::string QuoteWord(const char* text);

enum class NumberError { None, NoDigits, NotANumber, OutOfRange };

// Reads a number made of digits only (and, where allowHex, a 0x prefix) within [min, max] into
// out. NoDigits: nothing after the prefix, or nothing at all; NotANumber: a character that is no
// digit; out is left alone unless the result is None.
NumberError ReadNumber(const char* text, bool allowHex, std::uint32_t min, std::uint32_t max,
                       std::uint32_t& out);
