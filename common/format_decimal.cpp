// Ten-digit decimal formatting, and the shared text buffer.
#include "common/format_decimal.h"

char numberText[11] = {};

char* FormatDecimal(std::uint32_t value, char* text) {
    text[10] = '\0';
    char* first = text + 9;
    for (int k = 9; k >= 0; --k) {
        text[k] = static_cast<char>('0' + value % DecimalBase);
        value /= DecimalBase;
        if (text[k] != '0') first = text + k;
    }
    return first;
}
