// The plain frame build: each shape's formula written out once more, as a loop over the points
// with the C library's sines and cosines, for the benchmark to measure the frame builder against.
#include "bench/plain_build.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "render/frame.h"
#include "render/shapes.h"

namespace {

const ShapeParamBlock& P = ShapeParams;

struct Xyz {
    double x, y, z;
};

Xyz Ball(double r, double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    return {r * ca * sb, r * ca * cb, r * sa};
}

Xyz Ring(double R, double t, double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double w = R + t * ca;
    return {w * sb, w * cb, t * sa};
}

// A point on one face of a cube of half side h; f and q are j mod 6 and j div 6.
Xyz Face(double h, double U, double V, std::uint32_t j, std::uint32_t& f, std::uint32_t& q) {
    f = j % 6;
    q = j / 6;
    const double sigma = (f & 1u) ? h : -h;
    const double Pc = U * sigma, Qc = V * sigma;
    if (f < 2) return {sigma, Pc, Qc};
    if (f < 4) return {Pc, Qc, sigma};
    return {Qc, sigma, Pc};
}

// Shape number `shape` (in the order shown) at point `point`, index i of n, view spin `spin`.
Xyz ShapePoint(int shape, PointParam point, std::uint32_t i, std::uint32_t n, double spin) {
    const double u = ParamU(point), v = ParamV(point);
    const double a = u * static_cast<double>(AngleUnit), b = v * static_cast<double>(AngleUnit);
    const double U = u * static_cast<double>(UnitScale), V = v * static_cast<double>(UnitScale);
    const double p = static_cast<double>(i) / static_cast<double>(n);
    const std::uint32_t j = i & 0xFFFFu;
    switch (shape) {
        case 0: {  // a cross of six cubes
            std::uint32_t f, q;
            const Xyz r = Face(P.CrossHalfSide, U, V, j, f, q);
            const std::uint32_t k = ((f << 16) | q) % 6;
            const double shift = (k & 1u) ? 2.0 * P.CrossHalfSide : -2.0 * P.CrossHalfSide;
            const double a0 = r.x + shift, a1 = r.y, a2 = r.z;
            if (k < 2) return {a2, a0, a1};
            if (k < 4) return {a0, a1, a2};
            return {a1, a2, a0};
        }
        case 1:  // a pulsing ball
            return Ball(P.PulseRadius * std::sin(p + spin), a, b);
        case 2: {  // a spiral galaxy: arms at even indices, the bulge at odd ones
            if (i % 2 == 0) {
                const double theta0 = i % 4 == 0 ? std::numbers::pi : 0.0;
                const double R = p * (P.ArmLength + P.ArmHalfWidth * U * std::sin(b));
                const double theta = static_cast<double>(P.ArmWinding) * p + theta0;
                return {R * std::sin(theta), R * std::cos(theta),
                        P.ArmHalfThickness * p * U * std::cos(b)};
            }
            const double p2 = p * p, p4 = p2 * p2, e = p4 * p4;
            const Xyz ball = Ball(P.CoreRadius * e, a, b);
            const double phi = -spin * e;
            const double cp = std::cos(phi), sp = std::sin(phi);
            return {ball.x * cp - ball.y * sp, ball.x * sp + ball.y * cp, ball.z};
        }
        case 3: {  // a cube
            std::uint32_t f, q;
            return Face(P.CubeHalfSide, U, V, j, f, q);
        }
        case 4: {  // a drop above a rippled surface
            if (i % 64 == 0) {
                const Xyz ball = Ball(P.DropRadius, a, b);
                return {ball.x + P.DropHeight, ball.y, ball.z};
            }
            const double rho = std::sqrt(U * U + V * V);
            const double lift = rho == 0.0
                                    ? static_cast<double>(P.RippleAmplitude) * P.RippleFrequency
                                    : P.RippleAmplitude * std::sin(P.RippleFrequency * rho) / rho;
            return {lift, P.RippleHalfSize * V, P.RippleHalfSize * U};
        }
        case 5: {  // a torus knot
            const double gamma = static_cast<double>(P.KnotCoilAngle) * U;
            const double lambda = static_cast<double>(P.KnotLoopAngle) * U;
            const double coil = P.KnotCoil;
            const double K = P.KnotMajor + coil * std::cos(gamma) + std::cos(b);
            const double L = coil * std::sin(gamma) + std::sin(b);
            return {P.KnotScale * L, P.KnotScale * K * std::cos(lambda),
                    P.KnotScale * K * std::sin(lambda)};
        }
        case 6: {  // a gyroscope of three rings
            const std::uint32_t g = j % 3;
            if (g == 0) return Ring(P.OuterGimbalRadius, P.GimbalTube, a, b);
            const double psi = P.MiddleGimbalRate * spin;
            const double cp = std::cos(psi), sp = std::sin(psi);
            if (g == 2) {
                const Xyz r = Ring(P.MiddleGimbalRadius, P.GimbalTube, a, b);
                return {r.x, r.y * cp + r.z * sp, r.z * cp - r.y * sp};
            }
            const Xyz r = Ring(P.InnerGimbalRadius, P.GimbalTube, a, b);
            const double chi = P.InnerGimbalRate * spin;
            const double cc = std::cos(chi), sc = std::sin(chi);
            const double x1 = r.x * cc - r.z * sc;
            const double z1 = r.z * cc + r.x * sc;
            return {x1, r.y * cp + z1 * sp, z1 * cp - r.y * sp};
        }
        case 7: {  // a coil spring
            const double rho = P.SpringRadius + P.SpringTube * std::sin(a);
            const double theta = P.SpringTwist * V;
            return {rho * std::sin(theta), rho * std::cos(theta),
                    P.SpringHalfLength * V + P.SpringTube * std::cos(a)};
        }
        case 8:  // a torus
            return Ring(P.TorusMajor, P.TorusMinor, a, b);
        case 9: {  // a ringed planet with a moon
            const std::uint32_t k = i % 4;
            if (k == 0) return Ball(P.PlanetRadius, a, b);
            if (k == 2) {
                const Xyz ball = Ball(P.MoonRadius, a, b);
                return {ball.y, ball.x + P.RingRadius, ball.z};
            }
            const double rho = P.RingRadius + P.RingHalfWidth * V;
            return {0.0, rho * std::sin(a), rho * std::cos(a)};
        }
        default: {  // four balls at the corners of a tetrahedron
            const std::uint32_t k = i % 4;
            const Xyz ball = Ball(P.BallRadius, a, b);
            return {ball.z + P.BallCentreX[k], ball.x + P.BallCentreY[k],
                    ball.y + P.BallCentreZ[k]};
        }
    }
}

int ShapeNumber(Shape shape) {
    return static_cast<int>(shape);
}

}  // namespace

PlainFrame PlainFrameOf(std::uint32_t frame, std::uint32_t ticks) {
    // The schedule after frame `frame` holds the shapes and the weight that frame was built with.
    const SceneState saved = scene;
    SeekSchedule(frame + 1);
    scene.frameTicks = ticks;
    SetFrameAngles();
    const PlainFrame f = {ShapeNumber(scene.fromShape),
                          scene.morphWeight != 0 ? ShapeNumber(scene.toShape) : -1,
                          scene.morphWeight,
                          scene.spinAngle,
                          scene.tiltAngle,
                          ShadeScale,
                          ShadeBias};
    scene = saved;
    return f;
}

namespace {

// Turns, projects and shades every point, and hands each one that lands to plot(pixel, value).
template <typename Plot>
void PlacePoints(const PlainFrame& f, const PointParam* points, std::uint32_t count, Plot plot) {
    const double spin = f.spin;
    const double cs = std::cos(spin), ss = std::sin(spin);
    const double ct = std::cos(static_cast<double>(f.tilt)), st = std::sin(static_cast<double>(f.tilt));
    const double blend = static_cast<double>(f.weight) * static_cast<double>(MorphStep);
    const double keep = 1.0 - blend;
    const double half = FrameSize / 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        Xyz r = ShapePoint(f.from, points[i], i, count, spin);
        if (f.to >= 0) {
            // The shape morphed from is kept in single precision, the one morphed to is not.
            const float fx = static_cast<float>(r.x), fy = static_cast<float>(r.y),
                        fz = static_cast<float>(r.z);
            const Xyz t = ShapePoint(f.to, points[i], i, count, spin);
            r = {t.x * blend + static_cast<double>(fx) * keep,
                 t.y * blend + static_cast<double>(fy) * keep,
                 t.z * blend + static_cast<double>(fz) * keep};
        }
        const double x1 = r.x * cs - r.z * ss;
        const double z1 = r.z * cs + r.x * ss;
        const double y2 = r.y * ct + z1 * st;
        const double z2 = z1 * ct - r.y * st;
        const double dx = std::nearbyint(x1), dy = std::nearbyint(y2);
        const double shade = std::nearbyint(z2 * static_cast<double>(f.shadeScale) + f.shadeBias);
        if (!(dx >= -half && dx <= half - 1 && dy >= -half && dy <= half - 1)) {
            plot(i, 0, 0);
            continue;
        }
        if (!(shade >= INT32_MIN && shade <= INT32_MAX)) {
            plot(i, 0, 0);
            continue;
        }
        // Depth doubles as brightness, the same in blue, green and red.
        const std::uint32_t grey = static_cast<std::uint32_t>(static_cast<std::int32_t>(shade)) & 0xFFu;
        plot(i, static_cast<std::uint32_t>(dy + half) * FrameSize + static_cast<std::uint32_t>(dx + half),
             grey * 0x010101u);
    }
}

}  // namespace

void PlainBuildFrame(const PlainFrame& f, const PointParam* points, std::uint32_t count,
                     std::uint32_t* frame) {
    // The brightest point wins its pixel.
    PlacePoints(f, points, count, [frame](std::uint32_t, std::uint32_t pixel, std::uint32_t value) {
        if (value >= frame[pixel]) frame[pixel] = value;
    });
}

void PlainPlacements(const PlainFrame& f, const PointParam* points, std::uint32_t count,
                     std::uint32_t* where, std::uint32_t* what) {
    PlacePoints(f, points, count, [where, what](std::uint32_t i, std::uint32_t pixel, std::uint32_t value) {
        where[i] = pixel;
        what[i] = value;
    });
}
