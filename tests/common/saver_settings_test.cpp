// The saver's settings as the people who read about them are told: every range of points the
// README gives for the saver is the one it takes, and the default is its default. The texts the
// build writes take the numbers from the header; the README is written by hand.
#include "common/saver_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

// The text of a file of the source tree, its lines joined by spaces as a reader reads them.
std::string Prose(const char* path) {
    std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

TEST(SaverSettings, TheReadmeGivesTheRangeOfPointsAndTheDefaultTheSaverTakes) {
    const std::string readme = Prose("README.md");
    ASSERT_FALSE(readme.empty());
    // "1 to 99999" wherever a range of points from 1 is given, and "5000" as the default.
    const std::regex range(R"(\b1 to (\d+)( points)?)");
    int ranges = 0;
    for (std::sregex_iterator m(readme.begin(), readme.end(), range), end; m != end; ++m) {
        const std::string upper = (*m)[1];
        // Other ranges from 1 (frames a second, say) are under a thousand.
        if (upper.size() < 4) continue;
        EXPECT_EQ(std::stoul(upper), MaxSaverPoints) << m->str();
        ++ranges;
    }
    EXPECT_GE(ranges, 3);
    const std::string defaultPoints = std::to_string(DefaultSaverPoints);
    EXPECT_NE(readme.find("(" + defaultPoints + " by default, " + std::to_string(MinSaverPoints) +
                          " to " + std::to_string(MaxSaverPoints) + ")"),
              std::string::npos);
    EXPECT_NE(readme.find("(default " + defaultPoints + ")"), std::string::npos);
}

}  // namespace
