// The frame-rate readout's arithmetic, worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/format_decimal.h"
#include "common/fps_text.h"

namespace {

// Takes a fixed number of characters, so the terminator is checked separately.
std::string Readout() { return std::string(numberText + FpsTextStart, FpsTextLength); }

struct UpdateCase {
    const char* name;
    std::uint32_t lastTicks;
    std::uint32_t frames;
    std::uint32_t time;
    const char* readout;
};

// Rates are frames x 1000 / elapsed ms, rounded down and cut to three digits: 23 frames in 515 ms
// give 44, and 617 in 500 ms give 1234, shown as 234. In the wrapped case the unsigned difference
// from 4294967000 to 204 is 500 ms.
const UpdateCase updateCases[] = {
    {"truncated", 1000, 23, 1515, "fps:044"},
    {"last three digits", 0, 617, 500, "fps:234"},
    {"thousand shows 000", 0, 500, 500, "fps:000"},
    {"no frames", 0, 0, 500, "fps:000"},
    {"single digit", 0, 7, 1000, "fps:007"},
    {"tick count wrapped", 0xFFFFFFFFu - 295, 25, 204, "fps:050"},
    {"late timer", 0, 90, 1500, "fps:060"},
    // The product is taken in 32 bits: 4294968 x 1000 wraps to 704.
    {"product wraps", 0, 4294968, 1, "fps:704"},
};

TEST(UpdateFpsText, ShowsTheRateOverTheRealInterval) {
    for (const UpdateCase& c : updateCases) {
        // The counters are globals, so each case sets both and depends on no earlier one.
        lastFpsTicks = c.lastTicks;
        framesSinceFps = c.frames;
        UpdateFpsText(c.time);
        EXPECT_EQ(Readout(), c.readout) << c.name;
        EXPECT_EQ(lastFpsTicks, c.time) << c.name;
        EXPECT_EQ(framesSinceFps.load(), 0u) << c.name;
        EXPECT_EQ(numberText[10], '\0') << c.name;
    }
}

TEST(UpdateFpsText, NoTimePassedKeepsTheLastRate) {
    lastFpsTicks = 1000;
    framesSinceFps = 23;
    UpdateFpsText(1515);
    framesSinceFps = 12;
    // The interval is zero, so there is nothing to divide by: the text stays, but the 12 frames
    // are still cleared.
    UpdateFpsText(1515);
    EXPECT_EQ(Readout(), "fps:044");
    EXPECT_EQ(framesSinceFps.load(), 0u);
    EXPECT_EQ(lastFpsTicks, 1515u);

    // Before any rate was shown there is none to keep: the readout starts at 000.
    numberText[9] = '\0';
    // The last update was also at 1515, so this interval is zero again.
    UpdateFpsText(1515);
    EXPECT_EQ(Readout(), "fps:000");
}

}  // namespace
