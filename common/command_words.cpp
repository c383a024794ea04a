// Reading and quoting the words of a command line.
#include "common/command_words.h"

#include <cstdio>

namespace {

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string QuoteWord(const char* text) {
    std::string out = "'";
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Controls, and every byte above ASCII, which a terminal may read as one (0x9B starts a
        // control sequence on some), are written as escapes.
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "'";
}

NumberError ReadNumber(const char* text, bool allowHex, std::uint32_t min, std::uint32_t max,
                       std::uint32_t& out) {
    const bool hex = allowHex && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    if (*digits == '\0') return NumberError::NoDigits;
    // max is below 2^32, so the running value cannot overflow 64 bits before it is stopped.
    std::uint64_t value = 0;
    bool tooLarge = false;
    for (const char* p = digits; *p != '\0'; ++p) {
        const int digit = DigitValue(*p, hex);
        if (digit < 0) return NumberError::NotANumber;
        if (!tooLarge) {
            value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
            tooLarge = value > max;
        }
    }
    if (tooLarge || value < min) return NumberError::OutOfRange;
    out = static_cast<std::uint32_t>(value);
    return NumberError::None;
}
