#include "render/shapes.h"

#include <cmath>
#include <numbers>

const ShapeParamBlock ShapeParams = {
    .TorusMinor = 60,
    .TorusMajor = 175,
    .BallCentreX = {0, 189, -94, -94},
    .BallCentreY = {0, 0, 163, -163},
    .BallCentreZ = {200, -71, -71, -71},
    .BallRadius = 35,
    .CubeHalfSide = 118,
    .SpringRadius = 100,
    .SpringTube = 20,
    .SpringHalfLength = 150,
    .SpringTwist = 12,
    .RippleHalfSize = 165,
    .RippleAmplitude = 3,
    .RippleFrequency = 20,
    .DropHeight = 85,
    .DropRadius = 10,
    .PlanetRadius = 120,
    .MoonRadius = 25,
    .RingRadius = 195,
    .RingHalfWidth = 30,
    .GimbalTube = 10,
    .InnerGimbalRadius = 100,
    .MiddleGimbalRadius = 150,
    .OuterGimbalRadius = 200,
    .InnerGimbalRate = 6,
    .MiddleGimbalRate = 3,
    .KnotMajor = 7,
    .KnotCoil = std::bit_cast<float>(0x3FE66666u),       // 1.8
    .KnotLoopAngle = std::bit_cast<float>(0x41C90FDBu),  // 8 pi
    .KnotCoilAngle = std::bit_cast<float>(0x42AFEDDFu),  // 28 pi
    .KnotScale = 20,
    .ArmHalfWidth = 45,
    .ArmHalfThickness = 30,
    .ArmLength = 185,
    .ArmWinding = std::bit_cast<float>(0x4116CBE4u),  // 3 pi
    .CoreRadius = 230,
    .CrossHalfSide = 70,
    .PulseRadius = 230,
    .PhaseRate = PhaseRate,
    .GimbalCount = 3,
    .FaceCount = 6,
};

const ShapeFn ShapeTable[ShapeCount] = {CubeCross, PulsingBall, SpiralGalaxy, Cube,
                                        DropRipple, TorusKnot, Gyroscope, Spring,
                                        Torus, RingedPlanet, FourBalls};

const char* const ShapeNames[ShapeCount] = {"CubeCross", "PulsingBall", "SpiralGalaxy", "Cube",
                                            "DropRipple", "TorusKnot", "Gyroscope", "Spring",
                                            "Torus", "RingedPlanet", "FourBalls"};

namespace {

const ShapeParamBlock& P = ShapeParams;

// The quantities every shape derives from its point: the angles a and b, the unit values U and
// V, the fraction p = i / N and the low 16 bits j of the index.
struct Derived {
    double a, b, U, V;
};

Derived Derive(PointParam point) {
    const double u = ParamU(point), v = ParamV(point);
    return {u * static_cast<double>(AngleUnit), v * static_cast<double>(AngleUnit),
            u * static_cast<double>(UnitScale), v * static_cast<double>(UnitScale)};
}

double Fraction() {
    return static_cast<double>(scene.pointIndex) / static_cast<double>(scene.pointCount);
}

std::uint32_t LowIndex() { return static_cast<std::uint32_t>(scene.pointIndex) & 0xFFFFu; }

std::uint32_t IndexMod(std::uint32_t m) { return static_cast<std::uint32_t>(scene.pointIndex) % m; }

double Spin() { return static_cast<double>(scene.spinAngle); }

}  // namespace

Point3 BallPoint(double r, double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    return {r * ca * sb, r * ca * cb, r * sa};
}

Point3 RingPoint(double R, double t, double a, double b) {
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double w = R + t * ca;
    return {w * sb, w * cb, t * sa};
}

FaceResult FacePoint(double h, double U, double V, std::uint32_t j) {
    const std::uint32_t f = j % P.FaceCount, q = j / P.FaceCount;
    const double sigma = (f & 1u) ? h : -h;
    const double Pc = U * sigma, Qc = V * sigma;
    Point3 r;
    if (f < 2)
        r = {sigma, Pc, Qc};
    else if (f < 4)
        r = {Pc, Qc, sigma};
    else
        r = {Qc, sigma, Pc};
    return {r, f, q};
}

Point3 CubeCross(PointParam point) {
    const Derived d = Derive(point);
    const FaceResult face = FacePoint(P.CrossHalfSide, d.U, d.V, LowIndex());
    // The cube comes from a second division by the face count, f the high half of the dividend.
    const std::uint32_t k = ((face.face << 16) | face.quotient) % P.FaceCount;
    const double shift = (k & 1u) ? 2.0 * P.CrossHalfSide : -2.0 * P.CrossHalfSide;
    const double a0 = face.point.x + shift, a1 = face.point.y, a2 = face.point.z;
    if (k < 2) return {a2, a0, a1};
    if (k < 4) return {a0, a1, a2};
    return {a1, a2, a0};
}

Point3 PulsingBall(PointParam point) {
    const Derived d = Derive(point);
    const double r = P.PulseRadius * std::sin(Fraction() + Spin());
    return BallPoint(r, d.a, d.b);
}

Point3 SpiralGalaxy(PointParam point) {
    const Derived d = Derive(point);
    const double p = Fraction();
    if ((IndexMod(2)) == 0) {
        const double theta0 = IndexMod(4) == 0 ? std::numbers::pi : 0.0;
        const double R = p * (P.ArmLength + P.ArmHalfWidth * d.U * std::sin(d.b));
        const double theta = static_cast<double>(P.ArmWinding) * p + theta0;
        return {R * std::sin(theta), R * std::cos(theta), P.ArmHalfThickness * p * d.U * std::cos(d.b)};
    }
    const double p2 = p * p, p4 = p2 * p2, e = p4 * p4;
    const Point3 ball = BallPoint(P.CoreRadius * e, d.a, d.b);
    const double phi = -Spin() * e;
    const double cp = std::cos(phi), sp = std::sin(phi);
    return {ball.x * cp - ball.y * sp, ball.x * sp + ball.y * cp, ball.z};
}

Point3 Cube(PointParam point) {
    const Derived d = Derive(point);
    return FacePoint(P.CubeHalfSide, d.U, d.V, LowIndex()).point;
}

Point3 DropRipple(PointParam point) {
    const Derived d = Derive(point);
    if (IndexMod(64) == 0) {
        const Point3 ball = BallPoint(P.DropRadius, d.a, d.b);
        return {ball.x + P.DropHeight, ball.y, ball.z};
    }
    const double rho = std::sqrt(d.U * d.U + d.V * d.V);
    // The ripple's limit at the centre, where the quotient would be 0 / 0.
    const double lift = rho == 0.0 ? static_cast<double>(P.RippleAmplitude) * P.RippleFrequency
                                    : P.RippleAmplitude * std::sin(P.RippleFrequency * rho) / rho;
    return {lift, P.RippleHalfSize * d.V, P.RippleHalfSize * d.U};
}

Point3 TorusKnot(PointParam point) {
    const Derived d = Derive(point);
    const double gamma = static_cast<double>(P.KnotCoilAngle) * d.U;
    const double lambda = static_cast<double>(P.KnotLoopAngle) * d.U;
    const double coil = P.KnotCoil;
    const double K = P.KnotMajor + coil * std::cos(gamma) + std::cos(d.b);
    const double L = coil * std::sin(gamma) + std::sin(d.b);
    return {P.KnotScale * L, P.KnotScale * K * std::cos(lambda), P.KnotScale * K * std::sin(lambda)};
}

Point3 Gyroscope(PointParam point) {
    const Derived d = Derive(point);
    const std::uint32_t g = LowIndex() % P.GimbalCount;
    if (g == 0) return RingPoint(P.OuterGimbalRadius, P.GimbalTube, d.a, d.b);
    const double psi = P.MiddleGimbalRate * Spin();
    const double cp = std::cos(psi), sp = std::sin(psi);
    if (g == 2) {
        const Point3 r = RingPoint(P.MiddleGimbalRadius, P.GimbalTube, d.a, d.b);
        return {r.x, r.y * cp + r.z * sp, r.z * cp - r.y * sp};
    }
    const Point3 r = RingPoint(P.InnerGimbalRadius, P.GimbalTube, d.a, d.b);
    const double chi = P.InnerGimbalRate * Spin();
    const double cc = std::cos(chi), sc = std::sin(chi);
    const double x1 = r.x * cc - r.z * sc;
    const double z1 = r.z * cc + r.x * sc;
    return {x1, r.y * cp + z1 * sp, z1 * cp - r.y * sp};
}

Point3 Spring(PointParam point) {
    const Derived d = Derive(point);
    const double rho = P.SpringRadius + P.SpringTube * std::sin(d.a);
    const double theta = P.SpringTwist * d.V;
    return {rho * std::sin(theta), rho * std::cos(theta),
            P.SpringHalfLength * d.V + P.SpringTube * std::cos(d.a)};
}

Point3 Torus(PointParam point) {
    const Derived d = Derive(point);
    return RingPoint(P.TorusMajor, P.TorusMinor, d.a, d.b);
}

Point3 RingedPlanet(PointParam point) {
    const Derived d = Derive(point);
    switch (IndexMod(4)) {
        case 0:
            return BallPoint(P.PlanetRadius, d.a, d.b);
        case 2: {
            const Point3 ball = BallPoint(P.MoonRadius, d.a, d.b);
            return {ball.y, ball.x + P.RingRadius, ball.z};
        }
        default: {
            const double rho = P.RingRadius + P.RingHalfWidth * d.V;
            return {0.0, rho * std::sin(d.a), rho * std::cos(d.a)};
        }
    }
}

Point3 FourBalls(PointParam point) {
    const Derived d = Derive(point);
    const std::uint32_t k = IndexMod(4);
    const Point3 ball = BallPoint(P.BallRadius, d.a, d.b);
    return {ball.z + P.BallCentreX[k], ball.x + P.BallCentreY[k], ball.y + P.BallCentreZ[k]};
}
