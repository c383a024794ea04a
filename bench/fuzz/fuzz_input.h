// What the fuzz targets share: the fuzzer's bytes as a C string or as the words of a command
// line, each in a heap block of exactly its size so that a read past its end is caught, and the
// checks of what a parser promises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fuzz {

// The bytes up to the first NUL, as a C string that ends where its block ends.
class Text {
public:
    Text(const std::uint8_t* data, std::size_t size)
        : length_(strnlen(reinterpret_cast<const char*>(data), size)),
          text_(new char[length_ + 1]) {
        std::memcpy(text_.get(), data, length_);
        text_[length_] = '\0';
    }
    const char* c_str() const { return text_.get(); }
    std::size_t length() const { return length_; }

private:
    std::size_t length_;
    std::unique_ptr<char[]> text_;
};

// A command line: `program` as argv[0], then one word for each piece of the bytes between NULs
// (so n NULs make n + 1 words, empty ones included), as a shell hands them over.
class Words {
public:
    Words(const char* program, const std::uint8_t* data, std::size_t size) {
        Add(program, std::strlen(program));
        const char* at = reinterpret_cast<const char*>(data);
        const char* end = at + size;
        while (true) {
            const char* nul = static_cast<const char*>(std::memchr(at, '\0', end - at));
            Add(at, (nul ? nul : end) - at);
            if (nul == nullptr) break;
            at = nul + 1;
        }
    }
    explicit Words(const std::vector<std::string>& words) {
        for (const std::string& word : words) Add(word.c_str(), word.size());
    }
    int argc() const { return static_cast<int>(argv_.size()); }
    const char* const* argv() const { return argv_.data(); }

private:
    void Add(const char* word, std::size_t length) {
        auto copy = std::make_unique<char[]>(length + 1);
        std::memcpy(copy.get(), word, length);
        argv_.push_back(copy.get());
        words_.push_back(std::move(copy));
    }
    std::vector<std::unique_ptr<char[]>> words_;
    std::vector<const char*> argv_;
};

// Stops the run as a finding, saying which promise was broken; the fuzzer keeps the input.
inline void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// A message for one line on a terminal: some text, printable ASCII only.
inline bool IsOneLine(const std::string& message) {
    if (message.empty()) return false;
    for (const char c : message) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace fuzz
