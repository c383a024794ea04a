// The shape schedule, stepped frame by frame or sought directly, and the view's angles.
#include "render/schedule.h"

#include "render/scene.h"

void SetFrameAngles() {
    // The tick count is read as signed, so past 0x80000000 the view turns backwards from far out.
    const double p = static_cast<double>(static_cast<std::int32_t>(scene.frameTicks)) *
                     static_cast<double>(PhaseRate);
    scene.tiltAngle = static_cast<float>(p);
    scene.spinAngle = static_cast<float>(2.0 * p);
}

void AdvanceFrame() {
    const std::uint32_t n = scene.frameCounter;
    // The last MorphFrames frames of a period blend into the next shape.
    if (((n >> 8) & 3u) == 3u) scene.morphWeight = n & 0xFFu;
    if ((n & (ShapePeriod - 1)) == 0) {
        scene.morphWeight = 0;
        scene.fromShape = scene.toShape;
        scene.toShape = NextShape(scene.toShape);
    }
    scene.frameCounter = n + 1;
    SetFrameAngles();
}

void SeekSchedule(std::uint32_t frame) {
    // Every frame whose number is a multiple of the period switches shapes; frame 0 is the first.
    const std::uint64_t switches =
        (static_cast<std::uint64_t>(frame) + ShapePeriod - 1) / ShapePeriod;
    scene.frameCounter = frame;
    scene.toShape = static_cast<Shape>(switches % ShapeCount);
    // Before the first frame no shape has been shown, and fromShape keeps the scene's start value.
    scene.fromShape = switches == 0 ? Shape{} : static_cast<Shape>((switches - 1) % ShapeCount);
    // The weight the previous frame left behind.
    const std::uint32_t last = frame - 1;
    scene.morphWeight = (frame != 0 && ((last >> 8) & 3u) == 3u) ? (last & 0xFFu) : 0;
}
