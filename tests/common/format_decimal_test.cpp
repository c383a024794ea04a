// Decimal formatting of the readout and the options dialog, by examples.
#include "common/format_decimal.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatDecimal, WritesTenDigitsAndPointsPastTheLeadingZeros) {
    struct Case {
        std::uint32_t value;
        const char* digits;
        const char* shown;
    };
    const Case cases[] = {
        {5000, "0000005000", "5000"},  {0, "0000000000", "0"},
        {7, "0000000007", "7"},        {1000000000, "1000000000", "1000000000"},
        {4294967295u, "4294967295", "4294967295"}, {99999, "0000099999", "99999"},
    };
    for (const Case& c : cases) {
        // Ten digits and the terminator take 11 characters; the twelfth is a guard that must keep
        // its X.
        char text[12];
        text[11] = 'X';
        // The result points into text: for 5000 it is text + 6, and for 0 it is text + 9, since
        // the last digit is kept.
        const char* first = FormatDecimal(c.value, text);
        EXPECT_EQ(std::string(text), c.digits) << c.value;
        EXPECT_EQ(std::string(first), c.shown) << c.value;
        EXPECT_EQ(text[11], 'X') << "wrote past the 11 characters";
    }
}

TEST(FormatDecimal, SharedBufferStartsEmptyAndTakesAValue) {
    // Holds only if nothing in this process has written to the shared buffer before.
    EXPECT_EQ(numberText[0], '\0');
    EXPECT_EQ(std::string(FormatDecimal(1234, numberText)), "1234");
    // 1234 starts at index 6 of the ten digits.
    EXPECT_EQ(std::string(numberText + 7), "234");
}
