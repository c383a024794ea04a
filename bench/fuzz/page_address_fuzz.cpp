// The web page's address read from any bytes at all: it never fails, every setting stays in its
// range, and every problem is short UTF-8 that holds no character acting on the text around it,
// so that the page can show it as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/page_address.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

// Reads a well-formed UTF-8 character at `at`, moving past it; false for anything else.
bool NextCharacter(std::string_view text, std::size_t& at, char32_t& c) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    if (at + length > text.size()) return false;
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return false;
        c = c << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    at += length;
    return true;
}

// Controls, and the bidirectional and invisible formatting characters, as the reader escapes them.
bool ActsOnText(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 ||
           c == 0x2029 || c == 0xFEFF;
}

// The characters of text, which must be well-formed UTF-8 with none that acts on the text.
std::size_t InertLength(std::string_view text) {
    std::size_t at = 0, count = 0;
    while (at < text.size()) {
        char32_t c;
        Require(NextCharacter(text, at, c));
        Require(!ActsOnText(c));
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any value is shown in at most ShownValueLength characters and the ellipsis.
    Require(InertLength(ShownValue(input).View()) <= ShownValueLength + 1);

    const PageAddress address = ReadPageAddress(input);
    const PageSettings& settings = address.settings;
    Require(settings.points >= MinSaverPoints && settings.points <= MaxSaverPoints);
    Require(settings.rate >= 1 && settings.rate <= 100);
    Require(settings.ticksGiven || settings.ticks == 0);
    Require(settings.zoom == PageSettings::AutoZoom ||
            (settings.zoom >= 1 && settings.zoom <= static_cast<std::uint32_t>(MaxZoom)));
    // One problem at most for each of the nine settings, each a whole line the page never widens
    // for: its words, under 100 characters, and one shown value.
    std::string_view problems = address.problems.View();
    Require(problems.empty() || problems.back() == '\n');
    std::size_t count = 0;
    while (!problems.empty()) {
        const std::size_t end = problems.find('\n');
        Require(end > 0 && InertLength(problems.substr(0, end)) < 100 + ShownValueLength + 1);
        problems.remove_prefix(end + 1);
        ++count;
    }
    Require(count <= 9);
    return 0;
}
