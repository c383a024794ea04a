#include "render/frame.h"

#include <cmath>

#include "render/shapes.h"

namespace {

// Rounds to the nearest integer, halves to even (the default rounding mode), and tells whether
// the result fits the range [lo, hi]; NaN and infinities never fit.
bool RoundInto(double value, double lo, double hi, std::int32_t& out) {
    const double r = std::nearbyint(value);
    if (!(r >= lo && r <= hi)) return false;
    out = static_cast<std::int32_t>(r);
    return true;
}

constexpr double HalfFrame = FrameSize / 2;

}  // namespace

Point3 BlendPoints(double x2, double y2, double z2) {
    const double s = static_cast<double>(scene.morphWeight) * static_cast<double>(MorphStep);
    const double keep = 1.0 - s;
    return {x2 * s + static_cast<double>(scene.fromPoint.x) * keep,
            y2 * s + static_cast<double>(scene.fromPoint.y) * keep,
            z2 * s + static_cast<double>(scene.fromPoint.z) * keep};
}

void PlotPoint(double x, double y, double z) {
    const double s = scene.spinAngle, t = scene.tiltAngle;
    const double cs = std::cos(s), ss = std::sin(s);
    const double ct = std::cos(t), st = std::sin(t);

    const double x1 = x * cs - z * ss;
    const double z1 = z * cs + x * ss;
    const double y2 = y * ct + z1 * st;
    const double z2 = z1 * ct - y * st;

    // A point that would fall outside the frame, or is not a finite number, is dropped.
    std::int32_t dx, dy, b;
    if (!RoundInto(x1, -HalfFrame, HalfFrame - 1, dx)) return;
    if (!RoundInto(y2, -HalfFrame, HalfFrame - 1, dy)) return;
    if (!RoundInto(z2 * static_cast<double>(ShadeScale) + ShadeBias, INT32_MIN, INT32_MAX, b)) return;

    // Depth doubles as brightness, so keeping the larger value keeps the nearest point.
    const std::uint32_t value = (static_cast<std::uint32_t>(b) & 0xFFu) * 0x010101u;
    std::uint32_t& pixel = frameBuffer[(dy + FrameSize / 2) * FrameSize + (dx + FrameSize / 2)];
    if (value >= pixel) pixel = value;
}

void SetFrameAngles() {
    // The tick count is read as signed, so past 0x80000000 the view turns backwards from far out.
    const double p = static_cast<double>(static_cast<std::int32_t>(scene.frameTicks)) *
                     static_cast<double>(PhaseRate);
    scene.tiltAngle = static_cast<float>(p);
    scene.spinAngle = static_cast<float>(2.0 * p);
}

void BuildFrame() {
    const std::uint32_t n = scene.frameCounter;
    if (((n >> 8) & 3u) == 3u) scene.morphWeight = n & 0xFFu;
    if ((n & (ShapePeriod - 1)) == 0) {
        scene.morphWeight = 0;
        scene.fromShape = scene.toShape;
        scene.shapeIndex = static_cast<std::uint16_t>(scene.shapeIndex + 1);
        if (scene.shapeIndex == ShapeCount) scene.shapeIndex = 0;
        scene.toShape = ShapeTable[scene.shapeIndex];
    }
    scene.frameCounter = n + 1;

    SetFrameAngles();

    scene.pointIndex = 0;
    for (std::int32_t k = 0; k < scene.pointCount; ++k) {
        const PointParam point = pointSet[k];
        Point3 r = scene.fromShape(point);
        if (scene.morphWeight != 0) {
            scene.fromPoint = {static_cast<float>(r.x), static_cast<float>(r.y),
                               static_cast<float>(r.z)};
            const Point3 to = scene.toShape(point);
            r = BlendPoints(to.x, to.y, to.z);
        }
        PlotPoint(r.x, r.y, r.z);
        ++scene.pointIndex;
    }
}

void SeekSchedule(std::uint32_t frame) {
    // Every frame whose number is a multiple of the period switches shapes; frame 0 is the first.
    const std::uint64_t switches = (static_cast<std::uint64_t>(frame) + ShapePeriod - 1) / ShapePeriod;
    scene.frameCounter = frame;
    scene.shapeIndex = static_cast<std::uint16_t>(switches % ShapeCount);
    scene.toShape = ShapeTable[scene.shapeIndex];
    scene.fromShape = switches == 0 ? nullptr
                                    : ShapeTable[(scene.shapeIndex + ShapeCount - 1) % ShapeCount];
    // The weight the previous frame left behind.
    const std::uint32_t last = frame - 1;
    scene.morphWeight =
        (frame != 0 && ((last >> 8) & 3u) == 3u) ? (last & 0xFFu) : 0;
}
