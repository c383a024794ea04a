// Fuzzes the Windows saver's command line: any text a caller can pass, read within the text and
// with what ReadCommandLine and ParseDecimal promise.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/fuzz/fuzz_input.h"
#include "windows/command_line.h"

namespace {

// The handle as another reading gives it: the digits at the very end of 1 to 10 characters,
// modulo 2^32.
std::uint32_t TrailingNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return 0;
    std::size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    if (start == text.size()) return 0;
    return static_cast<std::uint32_t>(std::strtoull(text.c_str() + start, nullptr, 10));
}

bool SameRequest(LaunchRequest a, LaunchRequest b) {
    return a.mode == b.mode && a.handle == b.handle;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Text text(data, size);
    fuzz::Require(ParseDecimal(text.c_str()) == TrailingNumber(text.c_str()),
                  "the handle is the number at the end of 1 to 10 characters, modulo 2^32");

    const LaunchRequest request = ReadCommandLine(text.c_str());
    fuzz::Require(request.mode != SaverMode::FullScreen || request.handle == 0,
                  "full screen takes no handle");

    // The mode letter is read in either case: the same command line with the letter after the
    // first slash in the other case asks for the same.
    std::string swapped = text.c_str();
    const std::size_t slash = swapped.find('/');
    if (slash != std::string::npos && slash + 1 < swapped.size()) {
        const auto letter = static_cast<unsigned char>(swapped[slash + 1]);
        if (std::isalpha(letter)) {
            swapped[slash + 1] = static_cast<char>(std::isupper(letter) ? std::tolower(letter)
                                                                        : std::toupper(letter));
            const fuzz::Text other(reinterpret_cast<const std::uint8_t*>(swapped.data()),
                                   swapped.size());
            fuzz::Require(SameRequest(ReadCommandLine(other.c_str()), request),
                          "the mode letter is read in either case");
        }
    }
    return 0;
}
