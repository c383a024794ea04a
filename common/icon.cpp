// The icon: a small frame of the pulsing ball, each icon pixel the brightest of its block.
#include "common/icon.h"

#include <algorithm>

#include "render/frame.h"
#include "render/scene.h"
#include "render/schedule.h"
#include "render/setup.h"

namespace {

// Frame and tick count of the ball at its widest (spin 1.07 rad), and as few points as keep each
// one a single dot at icon size.
constexpr std::uint32_t IconFrame = 1024 + 400;
constexpr std::uint32_t IconTicks = 2677;
std::uint32_t IconPoints(int size) {
    return size <= 16 ? 260 : 900;
}

// The ball spans about 460 pixels of the 480: a centred square that just holds it.
constexpr int CropSide = 464;
constexpr int CropOrigin = (FrameSize - CropSide) / 2;
constexpr int GreyLevels = 16;
constexpr int LevelStep = 255 / (GreyLevels - 1);

}  // namespace

std::vector<std::uint8_t> DrawIcon(int size) {
    RenderBuffers buffers(IconPoints(size), Shading::FullScreen);
    SeekSchedule(IconFrame);
    ClearFrame();
    scene.frameTicks = IconTicks;
    BuildFrame();

    std::vector<std::uint8_t> levels(static_cast<std::size_t>(size) * size);
    const double block = static_cast<double>(CropSide) / size;
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            // Block edges as the picture's rows count from the top; the frame's from the bottom.
            const int y0 = CropOrigin + static_cast<int>(row * block);
            const int y1 = CropOrigin + static_cast<int>((row + 1) * block);
            const int x0 = CropOrigin + static_cast<int>(col * block);
            const int x1 = CropOrigin + static_cast<int>((col + 1) * block);
            int brightest = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    brightest = std::max(
                        brightest,
                        static_cast<int>(frameBuffer[(FrameSize - 1 - y) * FrameSize + x] & 0xFF));
            // The nearest of the 16 greys; no grey lies halfway between two.
            levels[static_cast<std::size_t>(row) * size + col] = static_cast<std::uint8_t>(
                std::min(GreyLevels - 1, (2 * brightest + LevelStep) / (2 * LevelStep)));
        }
    }
    return levels;
}
