// Reading the web page's address into its settings and the problems to show.
#include "web/page_address.h"

#include <initializer_list>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes a name or value of the form's encoding into `out`, as much of it as fits in `room`
// bytes, and returns the bytes written: `+` is a space, %XX the byte XX, and a `%` followed by
// anything else stays as it is. A result that fills the room may have been cut.
std::size_t Decode(std::string_view text, char* out, std::size_t room) {
    std::size_t length = 0;
    for (std::size_t k = 0; k < text.size() && length < room; ++k) {
        if (text[k] == '+') {
            out[length++] = ' ';
        } else if (text[k] == '%' && k + 2 < text.size() && HexValue(text[k + 1]) >= 0 &&
                   HexValue(text[k + 2]) >= 0) {
            out[length++] = static_cast<char>(HexValue(text[k + 1]) * 16 + HexValue(text[k + 2]));
            k += 2;
        } else {
            out[length++] = text[k];
        }
    }
    return length;
}

// Whether the encoded text decodes to `word`, letters in any case where anyCase.
bool DecodesTo(std::string_view text, std::string_view word, bool anyCase) {
    char decoded[8];
    const std::size_t length = Decode(text, decoded, sizeof decoded);
    if (length != word.size()) return false;  // a word fills no room: the longest is 7 bytes
    for (std::size_t k = 0; k < length; ++k) {
        const char c = anyCase && decoded[k] >= 'A' && decoded[k] <= 'Z'
                           ? static_cast<char>(decoded[k] - 'A' + 'a')
                           : decoded[k];
        if (c != word[k]) return false;
    }
    return true;
}

bool DecodesToAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) {
        if (DecodesTo(text, word, true)) return true;
    }
    return false;
}

// The encoded value, as a problem shows it: decoding the first bytes is enough, as each byte
// shows as one character or more and a character takes 4 bytes at most.
FixedText<ShownValueRoom> ShownEncoded(std::string_view text) {
    char decoded[4 * (ShownValueLength + 1)];
    return ShownValue(std::string_view(decoded, Decode(text, decoded, sizeof decoded)));
}

// The decimal number of 1 to 10 digits the encoded text holds, within [low, high].
bool ReadNumber(std::string_view text, std::uint32_t low, std::uint32_t high, std::uint32_t& out) {
    char decoded[11];
    const std::size_t length = Decode(text, decoded, sizeof decoded);
    if (length == 0 || length > 10) return false;
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < length; ++k) {
        if (decoded[k] < '0' || decoded[k] > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(decoded[k] - '0');
    }
    if (value < low || value > high) return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

void AddDecimal(FixedText<ProblemsRoom>& text, std::uint32_t value) {
    char digits[10];
    std::size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    text.Add(std::string_view(digits + at, sizeof digits - at));
}

// The code point of the UTF-8 sequence at the start of `text`, and its length in bytes; a length
// of 0 when the first byte starts no well-formed sequence (an overlong form, a surrogate, past
// U+10FFFF, cut short).
struct CodePoint {
    char32_t value;
    std::size_t length;
};

CodePoint FirstCodePoint(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t value;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        value = value << 6 | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0, 0};
    return {value, length};
}

// Controls, and the formatting characters that show nothing or turn the direction of the text
// around them: the marks, embeddings, overrides and isolates, the zero-width ones, the line and
// paragraph separators, the byte-order mark and the interlinear annotations.
bool ActsOnText(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

// One pair of the address, its key and value still encoded.
struct Pair {
    std::string_view key, value;
    bool hasValue;  // an `=` after the key
};

// The next pair of `rest`, which it moves past; false when none is left. Empty pieces between
// `&`s are no pairs.
bool NextPair(std::string_view& rest, Pair& pair) {
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (piece.empty()) continue;
        const std::size_t equals = std::min(piece.find('='), piece.size());
        pair = {piece.substr(0, equals), piece.substr(std::min(equals + 1, piece.size())),
                equals < piece.size()};
        return true;
    }
    return false;
}

enum class Found { None, Once, Twice };

// The pair of the key, when it is given once.
Found FindPair(std::string_view query, std::string_view key, Pair& found) {
    Found count = Found::None;
    Pair pair;
    while (NextPair(query, pair)) {
        if (!DecodesTo(pair.key, key, false)) continue;
        if (count == Found::Once) return Found::Twice;
        count = Found::Once;
        found = pair;
    }
    return count;
}

// The numbers the address may set, and what is used when one is not given well: the default of
// PageSettings, said as `instead` when that is no number of the range.
struct NumberSetting {
    std::string_view key;
    std::uint32_t low, high;
    std::uint32_t PageSettings::*value;
    bool PageSettings::*given;  // whether it was given, for a setting with no default of its own
    std::string_view instead;   // empty when the default is said as its number
    std::string_view word = "";  // a word that gives the default too, if any
};

constexpr NumberSetting Numbers[] = {
    {"points", MinSaverPoints, MaxSaverPoints, &PageSettings::points, nullptr, ""},
    {"frame", 0, 4294967295u, &PageSettings::frame, nullptr, ""},
    {"ticks", 0, 4294967295u, &PageSettings::ticks, &PageSettings::ticksGiven,
     "the time the page started"},
    {"rate", 1, 100, &PageSettings::rate, nullptr, ""},
    {"zoom", 1, MaxZoom, &PageSettings::zoom, nullptr, "auto", "auto"},
};

struct FlagSetting {
    std::string_view key;
    bool PageSettings::*value;
};

constexpr FlagSetting Flags[] = {
    {"still", &PageSettings::still},
    {"preview", &PageSettings::preview},
    {"fps", &PageSettings::fps},
    {"scalar", &PageSettings::scalar},
};

// What is used in place of the number, as a problem says it.
void AddInstead(FixedText<ProblemsRoom>& problems, const NumberSetting& number) {
    if (!number.instead.empty()) {
        problems.Add(number.instead);
    } else {
        AddDecimal(problems, PageSettings{}.*number.value);
    }
}

// The start of the problem of a key given more than once.
void AddTwice(FixedText<ProblemsRoom>& problems, std::string_view key) {
    problems.Add(key);
    problems.Add(" is given more than once; ");
}

}  // namespace

PageAddress ReadPageAddress(std::string_view query) {
    if (!query.empty() && query[0] == '?') query.remove_prefix(1);
    PageAddress address;
    FixedText<ProblemsRoom>& problems = address.problems;
    Pair pair;
    for (const NumberSetting& number : Numbers) {
        const Found found = FindPair(query, number.key, pair);
        if (found == Found::Twice) {
            AddTwice(problems, number.key);
            AddInstead(problems, number);
            problems.Add(" is used.\n");
        }
        if (found != Found::Once) continue;
        if (!number.word.empty() && DecodesTo(pair.value, number.word, true)) continue;
        if (ReadNumber(pair.value, number.low, number.high, address.settings.*number.value)) {
            if (number.given != nullptr) address.settings.*number.given = true;
            continue;
        }
        problems.Add(number.key);
        problems.Add("=");
        problems.Add(ShownEncoded(pair.value).View());
        if (!number.word.empty()) {
            problems.Add(" is neither ");
            problems.Add(number.word);
            problems.Add(" nor a whole number from ");
        } else {
            problems.Add(" is not a whole number from ");
        }
        AddDecimal(problems, number.low);
        problems.Add(" to ");
        AddDecimal(problems, number.high);
        problems.Add("; ");
        AddInstead(problems, number);
        problems.Add(" is used.\n");
    }
    for (const FlagSetting& flag : Flags) {
        const Found found = FindPair(query, flag.key, pair);
        if (found == Found::Twice) {
            AddTwice(problems, flag.key);
            problems.Add("off is used.\n");
        }
        if (found != Found::Once) continue;
        if (!pair.hasValue || DecodesToAny(pair.value, {"", "1", "true", "yes", "on"})) {
            address.settings.*flag.value = true;
        } else if (!DecodesToAny(pair.value, {"0", "false", "no", "off"})) {
            problems.Add(flag.key);
            problems.Add("=");
            problems.Add(ShownEncoded(pair.value).View());
            problems.Add(" is neither on (1, true, yes, on) nor off (0, false, no, off); ");
            problems.Add("off is used.\n");
        }
    }
    return address;
}

FixedText<ShownValueRoom> ShownValue(std::string_view value) {
    FixedText<ShownValueRoom> shown;
    std::size_t length = 0;  // characters shown
    while (!value.empty()) {
        const CodePoint c = FirstCodePoint(value);
        const std::size_t bytes = c.length == 0 ? 1 : c.length;
        // The escape the character is shown as, if any.
        char escape[12];
        std::size_t escapeLength = 0;
        const auto hex = [&](std::uint32_t number, int digits) {
            for (int k = digits - 1; k >= 0; --k) {
                escape[escapeLength++] = "0123456789ABCDEF"[number >> (4 * k) & 0xF];
            }
        };
        if (c.length == 0) {
            escape[escapeLength++] = '\\';
            escape[escapeLength++] = 'x';
            hex(static_cast<unsigned char>(value[0]), 2);
        } else if (c.value == '\\') {
            escape[escapeLength++] = '\\';
            escape[escapeLength++] = '\\';
        } else if (ActsOnText(c.value)) {
            escape[escapeLength++] = '\\';
            escape[escapeLength++] = 'u';
            if (c.value > 0xFFFF) {
                escape[escapeLength++] = '{';
                hex(c.value, 5);
                escape[escapeLength++] = '}';
            } else {
                hex(c.value, 4);
            }
        }
        const std::size_t pieceLength = escapeLength != 0 ? escapeLength : 1;
        if (length + pieceLength > ShownValueLength) {
            shown.Add("\u2026");
            break;
        }
        shown.Add(escapeLength != 0 ? std::string_view(escape, escapeLength)
                                    : value.substr(0, bytes));
        length += pieceLength;
        value.remove_prefix(bytes);
    }
    return shown;
}
