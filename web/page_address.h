// The web page's address: the settings a visitor may give after `?`, read from the query string
// with the problems it holds, each a sentence the page shows as it is. A pure function that
// allocates nothing (the page's module has fixed memory and nothing to end on a failed
// allocation), built into that module and natively for its tests and its fuzzer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/saver_settings.h"

// Text in a room of its own: what does not fit is left off.
template <std::size_t Room>
class FixedText {
  public:
    void Add(std::string_view more) {
        const std::size_t taken = std::min(more.size(), Room - length_);
        std::memcpy(text_ + length_, more.data(), taken);
        length_ += taken;
    }
    std::string_view View() const { return {text_, length_}; }

  private:
    char text_[Room];
    std::size_t length_ = 0;
};

// The settings, at their defaults: each one the address leaves out, or gives badly, keeps its own.
struct PageSettings {
    static constexpr std::uint32_t AutoZoom = 0;

    // MinSaverPoints to MaxSaverPoints, the saver's own
    std::uint32_t points = DefaultSaverPoints;
    std::uint32_t frame = 0;  // the first frame shown
    std::uint32_t ticks = 0;  // its tick count, when ticksGiven; else the time the page started
    bool ticksGiven = false;
    std::uint32_t rate = 50;  // frames a second, 1 to 100
    // Device pixels a side of each frame pixel, 1 to MaxZoom, or AutoZoom: the display's own
    // scale, rounded down
    std::uint32_t zoom = AutoZoom;
    bool still = false;       // the first frame only
    bool preview = false;     // the preview's shading, every point white
    bool fps = false;         // the frame-rate readout
    bool scalar = false;      // the module without vector kernels

    bool operator==(const PageSettings&) const = default;
};

// The most characters ShownValue keeps of a value, an escape counting as its length, and the
// bytes they take at most with the ellipsis.
inline constexpr std::size_t ShownValueLength = 32;
inline constexpr std::size_t ShownValueRoom = 4 * ShownValueLength + 3;

// Room for a problem of each of the nine settings, each a few words and a shown value.
inline constexpr std::size_t ProblemsRoom = 9 * (128 + ShownValueRoom);

struct PageAddress {
    PageSettings settings;
    // One sentence for each setting given badly, in the order of PageSettings, each ending in a
    // newline: UTF-8 with no control or formatting character but those newlines, and every value
    // of the address shown by ShownValue.
    FixedText<ProblemsRoom> problems;
};

// Reads the query string (with or without its leading `?`) as a browser's form decoding does:
// pairs split at `&`, each at its first `=`, `+` for a space and %XX for a byte. A number is 1 to
// 10 digits within its range (the zoom's may be auto, in any case, too); a flag (still, preview, fps, scalar) is on with no value or with 1,
// true, yes or on, off with 0, false, no or off, in any case. A key given more than once is a
// problem, and its default is used. Keys the page does not know are left alone.
PageAddress ReadPageAddress(std::string_view query);

// A value of the address (bytes as decoded, any at all) as a problem shows it: its characters up
// to ShownValueLength of them, then "…" if any are left off; control and formatting characters
// (those that are invisible or turn the text's direction) as \uXXXX, bytes that are no UTF-8 as
// \xNN and a backslash as \\, so that the text is never acted on and reads back unambiguously.
FixedText<ShownValueRoom> ShownValue(std::string_view value);
