// Blending and plotting one point in doubles: turned by spinAngle and tiltAngle, rounded to its
// pixel, and kept there if it is the brightest.
#include "render/plot.h"

#include <cmath>
#include <cstdint>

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

std::uint32_t* litPixelCursor = nullptr;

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
    if (!RoundInto(z2 * static_cast<double>(ShadeScale) + ShadeBias, INT32_MIN, INT32_MAX, b))
        return;

    // Depth doubles as brightness, so keeping the larger value keeps the nearest point.
    const std::uint32_t value = (static_cast<std::uint32_t>(b) & 0xFFu) * 0x010101u;
    const FramePlaces places = PlacesOf(frameRows, frameStride);
    const std::int32_t at = places.rowStep * dy + places.centre + dx;
    std::uint32_t& pixel = frameBuffer[at];
    if (value >= pixel) pixel = value;
    if (litPixelCursor != nullptr) *litPixelCursor++ = static_cast<std::uint32_t>(at);
}
