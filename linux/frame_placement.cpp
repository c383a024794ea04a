// Where the frame goes in a window and on the root window's monitors, and its shrink.
#include "linux/frame_placement.h"

#include <algorithm>
#include <vector>

#include "render/scene.h"

FramePlacement PlaceInWindow(std::int32_t width, std::int32_t height) {
    FramePlacement placement = {};
    // The window is laid out as one monitor: the frame centred, cut to it, the readout at (10, 10).
    placement.layout = LayOutScreens({0, 0, width, height}, nullptr, 0);
    placement.shrunk = width < FrameSize || height < FrameSize;
    if (placement.shrunk) {
        placement.side = std::min(height, FrameSize);
        placement.x = PreviewOriginX(width, placement.side);
        placement.y = (height - placement.side) >> 1;
    }
    return placement;
}

FramePlacement PlaceOnRoot(std::int32_t rootWidth, std::int32_t rootHeight,
                           const RootMonitor* monitors, int monitorCount) {
    // LayOutScreens counts from the primary monitor's corner, as the Windows desk does.
    int primary = 0;
    for (int m = 0; m < monitorCount; ++m) {
        if (monitors[m].primary) {
            primary = m;
            break;
        }
    }
    const std::int32_t originX = monitorCount > 0 ? monitors[primary].x : 0;
    const std::int32_t originY = monitorCount > 0 ? monitors[primary].y : 0;
    std::vector<ScreenRect> rects(static_cast<std::size_t>(monitorCount));
    for (int m = 0; m < monitorCount; ++m) {
        const RootMonitor& monitor = monitors[m];
        rects[static_cast<std::size_t>(m)] = {monitor.x - originX, monitor.y - originY,
                                              monitor.x - originX + monitor.width,
                                              monitor.y - originY + monitor.height};
    }
    FramePlacement placement = {};
    placement.layout =
        LayOutScreens({-originX, -originY, rootWidth - originX, rootHeight - originY}, rects.data(),
                      monitorCount);
    return placement;
}

void ShrinkFrame(const std::uint32_t* frame, std::int32_t side, std::uint32_t* out) {
    std::fill(out, out + side * side, 0u);
    // Where each source column (and, the frame being square, each source row) lands.
    std::int32_t lands[FrameSize];
    for (std::int32_t c = 0; c < FrameSize; ++c) lands[c] = (2 * c + 1) * side / (2 * FrameSize);
    for (std::int32_t row = 0; row < FrameSize; ++row) {
        // Picture row `row` is the buffer's row 479 - row.
        const std::uint32_t* source = frame + (FrameSize - 1 - row) * FrameSize;
        std::uint32_t* target = out + lands[row] * side;
        for (std::int32_t col = 0; col < FrameSize; ++col) {
            std::uint32_t& pixel = target[lands[col]];
            pixel = std::max(pixel, source[col]);
        }
    }
}
