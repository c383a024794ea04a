// The icon drawn by the program against the Windows icon file, which a script of its own drew from
// render-frames' pictures: two independent ways to the same pixels.
#include "common/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t Little(const std::vector<std::uint8_t>& data, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) value = value << 8 | data.at(at + k);
    return value;
}

// The 4-bit image of the given size in an icon file, as levels row by row from the top (each
// palette entry k of the file is grey 17 k).
std::vector<std::uint8_t> LevelsInIconFile(const std::vector<std::uint8_t>& file, int size) {
    const int count = static_cast<int>(Little(file, 4, 2));
    for (int entry = 0; entry < count; ++entry) {
        const std::size_t at = 6 + 16 * static_cast<std::size_t>(entry);
        if (file.at(at) != size) continue;
        const std::size_t image = Little(file, at + 12, 4);
        EXPECT_EQ(Little(file, image + 14, 2), 4u) << "bits per pixel";
        const std::size_t pixels = image + 40 + 16 * 4;
        const std::size_t stride = (size / 2 + 3) / 4 * 4;
        std::vector<std::uint8_t> levels;
        for (int row = size - 1; row >= 0; --row)  // bottom-up rows
            for (int col = 0; col < size; ++col) {
                const std::uint8_t pair = file.at(pixels + row * stride + col / 2);
                levels.push_back(col % 2 == 0 ? pair >> 4 : pair & 0xF);
            }
        return levels;
    }
    ADD_FAILURE() << "no " << size << " x " << size << " image in the icon file";
    return {};
}

TEST(DrawIcon, DrawsThePixelsOfTheWindowsIcon) {
    std::ifstream in(ICON_PATH, std::ios::binary);
    ASSERT_TRUE(in) << ICON_PATH;
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    for (int size : IconSizes) {
        const std::vector<std::uint8_t> drawn = DrawIcon(size);
        EXPECT_EQ(drawn, LevelsInIconFile(file, size)) << size << " x " << size;
        // A ball of points: lit pixels and transparent ones both.
        EXPECT_GT(std::count(drawn.begin(), drawn.end(), 0), size);
        EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](std::uint8_t v) { return v > 8; }),
                  size);
    }
}

}  // namespace
