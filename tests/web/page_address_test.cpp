// The web page's address, from tables of real addresses: the settings they give and the problems
// the page shows, with values cut short and their invisible characters escaped.
#include "web/page_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PageSettings With(void (*change)(PageSettings&)) {
    PageSettings settings;
    change(settings);
    return settings;
}

struct AddressCase {
    const char* query;
    PageSettings settings;
    const char* problems = "";  // each ending in a newline
};

const AddressCase addressCases[] = {
    {"", PageSettings{}},
    {"?", PageSettings{}},
    // The README's still frame, exactly as render-frames draws it.
    {"?points=5000&frame=2100&ticks=5000&still", With([](PageSettings& a) {
         a.frame = 2100;
         a.ticks = 5000;
         a.ticksGiven = a.still = true;
     })},
    {"points=1&rate=100&frame=4294967295&ticks=0", With([](PageSettings& a) {
         a.points = 1;
         a.rate = 100;
         a.frame = 4294967295u;
         a.ticksGiven = true;
     })},
    {"points=99999&rate=1&ticks=4294967295", With([](PageSettings& a) {
         a.points = 99999;
         a.rate = 1;
         a.ticks = 4294967295u;
         a.ticksGiven = true;
     })},
    // Leading zeros are digits like any other, up to ten of them.
    {"points=0000000007", With([](PageSettings& a) { a.points = 7; })},
    // A flag is on bare, empty or with a yes; off with a no, in any case.
    {"still&preview=&fps=1&scalar=true",
     With([](PageSettings& a) { a.still = a.preview = a.fps = a.scalar = true; })},
    {"still=YES&preview=On&fps=True",
     With([](PageSettings& a) { a.still = a.preview = a.fps = true; })},
    {"still=0&preview=false&fps=no&scalar=OFF", PageSettings{}},
    // The form's encoding: %XX and + in keys and values alike; empty pairs and unknown keys are
    // passed over.
    {"&&p%6Fints=%31%32&rate=+7&x=%zz&fps",
     With([](PageSettings& a) { a.points = 12, a.fps = true; }),
     "rate= 7 is not a whole number from 1 to 100; 50 is used.\n"},
    {"utm_source=mail&fps=on", With([](PageSettings& a) { a.fps = true; })},
    // Bad values: each named, the default used, in the order of the settings.
    {"rate=1000&points=-3", PageSettings{},
     "points=-3 is not a whole number from 1 to 99999; 5000 is used.\n"
     "rate=1000 is not a whole number from 1 to 100; 50 is used.\n"},
    {"points=0&frame=4294967296&ticks=&rate=12345678901", PageSettings{},
     "points=0 is not a whole number from 1 to 99999; 5000 is used.\n"
     "frame=4294967296 is not a whole number from 0 to 4294967295; 0 is used.\n"
     "ticks= is not a whole number from 0 to 4294967295; the time the page started is used.\n"
     "rate=12345678901 is not a whole number from 1 to 100; 50 is used.\n"},
    {"points", PageSettings{}, "points= is not a whole number from 1 to 99999; 5000 is used.\n"},
    {"still=maybe&fps=2&scalar=%6Fn%20", PageSettings{},
     "still=maybe is neither on (1, true, yes, on) nor off (0, false, no, off); off is used.\n"
     "fps=2 is neither on (1, true, yes, on) nor off (0, false, no, off); off is used.\n"
     "scalar=on  is neither on (1, true, yes, on) nor off (0, false, no, off); off is used.\n"},
    // The zoom: a whole number of device pixels a side, or auto (the default) in any case.
    {"zoom=1", With([](PageSettings& a) { a.zoom = 1; })},
    {"zoom=8&still", With([](PageSettings& a) { a.zoom = 8, a.still = true; })},
    {"zoom=%41uto&points=7", With([](PageSettings& a) { a.points = 7; })},
    {"zoom=03", With([](PageSettings& a) { a.zoom = 3; })},
    {"zoom=9&rate=0", PageSettings{},
     "rate=0 is not a whole number from 1 to 100; 50 is used.\n"
     "zoom=9 is neither auto nor a whole number from 1 to 8; auto is used.\n"},
    {"zoom=0", PageSettings{},
     "zoom=0 is neither auto nor a whole number from 1 to 8; auto is used.\n"},
    {"zoom=2.5&fps=maybe", PageSettings{},
     "zoom=2.5 is neither auto nor a whole number from 1 to 8; auto is used.\n"
     "fps=maybe is neither on (1, true, yes, on) nor off (0, false, no, off); off is used.\n"},
    {"zoom", PageSettings{}, "zoom= is neither auto nor a whole number from 1 to 8; auto is used.\n"},
    {"zoom=automatic", PageSettings{},
     "zoom=automatic is neither auto nor a whole number from 1 to 8; auto is used.\n"},
    {"zoom=2&zoom=2", PageSettings{}, "zoom is given more than once; auto is used.\n"},
    // A key given twice is named and its default used, whichever value each has.
    {"points=100&rate=20&points=200", With([](PageSettings& a) { a.rate = 20; }),
     "points is given more than once; 5000 is used.\n"},
    {"ticks=5&ticks=5&still&still=0", PageSettings{},
     "ticks is given more than once; the time the page started is used.\n"
     "still is given more than once; off is used.\n"},
    // A value is shown cut short, its controls and bidirectional formatting escaped.
    {"rate=%E2%80%AE05%E2%81%A6%0A", PageSettings{},
     "rate=\\u202E05\\u2066\\u000A is not a whole number from 1 to 100; 50 is used.\n"},
    {"fps=%E2%80%AE%E2%80%AE%E2%80%AE%E2%80%AE%E2%80%AE%E2%80%AE", PageSettings{},
     "fps=\\u202E\\u202E\\u202E\\u202E\\u202E\u2026 is neither on (1, true, yes, on) nor off (0, "
     "false, no, off); off is used.\n"},
};

TEST(PageAddress, ReadsRealAddresses) {
    for (const AddressCase& c : addressCases) {
        const PageAddress address = ReadPageAddress(c.query);
        EXPECT_EQ(address.settings, c.settings) << c.query;
        EXPECT_EQ(address.problems.View(), c.problems) << c.query;
    }
}

TEST(PageAddress, ShowsValuesShortAndInert) {
    const struct {
        std::string value, shown;
    } cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {std::string(32, 'x'), std::string(32, 'x')},
        {std::string(33, 'x'), std::string(32, 'x') + "\u2026"},
        {std::string(60000, 'x'), std::string(32, 'x') + "\u2026"},
        // Letters of any script are shown as they are, each one character.
        {"\u00e9t\u00e9 \u65e5\u672c \U0001F600", "\u00e9t\u00e9 \u65e5\u672c \U0001F600"},
        {std::string(31, 'x') + "\u65e5\u672c", std::string(31, 'x') + "\u65e5\u2026"},
        // Bidirectional overrides, isolates and marks, zero widths, controls, C1 controls.
        {"\u202Eevil\u202C", "\\u202Eevil\\u202C"},
        {"\u2066\u2069\u200E\u061C", "\\u2066\\u2069\\u200E\\u061C"},
        {"\u2067\u2068\u200F", "\\u2067\\u2068\\u200F"},
        {"a\u200Bb\uFEFF\u2028", "a\\u200Bb\\uFEFF\\u2028"},
        {std::string("\0\t\n\x1B[m", 6), "\\u0000\\u0009\\u000A\\u001B[m"},
        {"\r\x7F\u0085", "\\u000D\\u007F\\u0085"},
        {"\U000E0041", "\\u{E0041}"},
        // Bytes that are no UTF-8: stray, overlong, a surrogate, past U+10FFFF, cut short.
        {"\x80\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE6\x97",
         "\\x80\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\u2026"},
        {"\xE6\x97", "\\xE6\\x97"},
        // A backslash is doubled, so that a shown escape is never the visitor's own text.
        {"\\u202E", "\\\\u202E"},
        // An escape is kept whole or left off whole.
        {std::string(30, 'x') + "\u202E", std::string(30, 'x') + "\u2026"},
        {std::string(26, 'x') + "\u202E", std::string(26, 'x') + "\\u202E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownValue(c.value).View(), c.shown) << testing::PrintToString(c.value);
    }
}

TEST(PageAddress, ProblemsShowValuesShort) {
    // 60 KB of one value, and of an escaped one, encoded as a browser sends it.
    std::string encoded;
    for (int k = 0; k < 6000; ++k) encoded += "%E2%80%AE";
    const struct {
        std::string query, problems;
    } cases[] = {
        {"points=" + std::string(60000, 'x'),
         "points=" + std::string(32, 'x') +
             "\u2026 is not a whole number from 1 to 99999; 5000 is used.\n"},
        {"rate=" + encoded,
         "rate=\\u202E\\u202E\\u202E\\u202E\\u202E\u2026 is not a whole number from "
         "1 to 100; 50 is used.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadPageAddress(c.query).problems.View(), c.problems);
    }
}

TEST(PageAddress, HoldsAProblemOfEachSetting) {
    // Every setting given badly, each value long and escaped: every problem is there, whole.
    std::string many;
    for (int k = 0; k < 40; ++k) many += "%E2%80%AE";
    std::string query, expected;
    for (const char* key : {"points", "frame", "ticks", "rate", "zoom", "still", "preview", "fps",
                            "scalar"}) {
        query += std::string(key) + "=" + many + "&";
    }
    const std::string shown = "\\u202E\\u202E\\u202E\\u202E\\u202E\u2026";
    const std::string neither = " is neither on (1, true, yes, on) nor off (0, false, no, off); "
                                "off is used.\n";
    expected = "points=" + shown + " is not a whole number from 1 to 99999; 5000 is used.\n" +
               "frame=" + shown + " is not a whole number from 0 to 4294967295; 0 is used.\n" +
               "ticks=" + shown +
               " is not a whole number from 0 to 4294967295; the time the page started is "
               "used.\n" +
               "rate=" + shown + " is not a whole number from 1 to 100; 50 is used.\n" + "zoom=" +
               shown + " is neither auto nor a whole number from 1 to 8; auto is used.\n" +
               "still=" + shown + neither + "preview=" + shown + neither + "fps=" + shown +
               neither + "scalar=" + shown + neither;
    EXPECT_EQ(ReadPageAddress(query).problems.View(), expected);
}

}  // namespace
