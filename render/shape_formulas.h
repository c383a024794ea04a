// Every shape written once: its formula as a function template over a number kit, and beside it
// the facts the frame builders need of it. The scalar path (render/shapes.cpp) instantiates the
// formulas with doubles, each kernel set (render/block_loop.h) with its lane vectors, so that both
// compute every coordinate with the same operations in the same order.
//
// A number kit K provides
//   K::Num, K::Mask           a number (a double, or W lanes of them) and a lane mask
//   K::Splat(x)               x in every lane
//   K::Select(m, a, b)        a where m holds, b elsewhere
//   K::Sqrt(x), K::Equal(a, b)
//   K::Take(t, j), K::TakeMask(t, j)    the entries of an IndexTable for the index j (for lanes,
//                                        W entries from j on)
//   K::Leads(in, n)           whether in's first point has j mod n = 0; in a vector only lane 0
//                             can, for n a multiple of the lanes
//   K::Lead(in)               in with the angles a and b of its first point in every lane, and
//                             K::LeadMask() the mask of that point's lane
#pragma once

#include <cstdint>
#include <numbers>
#include <tuple>
#include <utility>

#include "render/scene.h"
#include "render/shapes.h"

// Formulas are inlined into the loops that run them: a vector passed to a call would go through
// memory.
#define FORMULA inline __attribute__((always_inline))

// The widest vector of the kernels: tables by index hold this many entries past their period.
inline constexpr std::uint32_t MaxLanes = 16;

// Values by j mod Period, where j is the low 16 bits of a point's index: entry k for k up to
// Period + MaxLanes, so that the W lanes of a vector, whose j are consecutive, read in a row.
template <class T, std::uint32_t Period>
struct IndexTable {
    static constexpr std::uint32_t period = Period;
    T at[Period + MaxLanes];
};

template <std::uint32_t Period, class F>
constexpr IndexTable<double, Period> ValuesBy(F value) {
    IndexTable<double, Period> t{};
    for (std::uint32_t k = 0; k < Period + MaxLanes; ++k) t.at[k] = value(k % Period);
    return t;
}

// Lane masks: all ones where the rule holds.
template <std::uint32_t Period, class F>
constexpr IndexTable<std::int64_t, Period> MaskBy(F holds) {
    IndexTable<std::int64_t, Period> t{};
    for (std::uint32_t k = 0; k < Period + MaxLanes; ++k) t.at[k] = holds(k % Period) ? -1 : 0;
    return t;
}

// What a shape sees of a point, or of W consecutive points whose first index is a multiple of W.
template <class K>
struct PointInput {
    using Num = typename K::Num;
    Num u, v;                  // the parameters
    Num U, V;                  // u and v times UnitScale
    Num sa, ca, sb, cb;        // sines and cosines of the angles a and b, where the shape uses them
    Num uSine[2], uCosine[2];  // of the shape's angles that follow u alone, where it has them
    Num p;                     // i / N, where the shape uses it
    Num spin;                  // spinAngle
    std::uint32_t j;           // low 16 bits of the (first) point's index
};

// A shape's own angle for a point, and a value it keeps from computing it.
template <class K>
struct OwnAngle {
    typename K::Num angle;
    typename K::Num kept = typename K::Num{};
};

// The sine and cosine of that angle, and the value kept.
template <class K>
struct OwnSines {
    typename K::Num sine, cosine, kept;
};

template <class K>
struct Point {
    typename K::Num x, y, z;
};

// How far a shape's own angle reaches, which picks the range reduction of the kernels' sines:
// Short for |angle| < 128, where it follows one point parameter; Long for anything else.
enum class Reach { None, Short, Long };

// The facts of a shape that has none of them; each shape overrides what it uses.
struct ShapeBase {
    static constexpr bool UsesA = false, UsesB = false, UsesP = false;
    static constexpr bool AOnOddIndicesOnly = false;  // only points of odd index read sa and ca
    static constexpr Reach OwnReach = Reach::None;
    static constexpr bool OwnCosine = true;    // whether the formula reads own.cosine
    static constexpr bool OwnKept = false;     // whether it reads own.kept
    static constexpr bool HasUAngles = false;  // angles that follow u alone, see TorusKnot
    // Values the formula reads that change from frame to frame but not from point to point.
    struct Frame {};
    static Frame Prepare(double /*spin*/) { return {}; }
};

// The shape of no formula: the "to" of a frame that does not morph.
struct NoShape : ShapeBase {};

// The points that several shapes share, from the point's angles a and b.
template <class K>
FORMULA Point<K> BallPoint(typename K::Num r, const PointInput<K>& in) {
    return {r * in.ca * in.sb, r * in.ca * in.cb, r * in.sa};
}

template <class K>
FORMULA Point<K> RingPoint(typename K::Num R, double t, const PointInput<K>& in) {
    const typename K::Num w = R + t * in.ca;
    return {w * in.sb, w * in.cb, t * in.sa};
}

// The six faces of an axis-aligned cube of half side h, the point's face f = j mod 6: on face f,
// sigma = +h or -h by the parity of f, P = U sigma and Q = V sigma, and the point is (sigma, P, Q)
// for f < 2, (P, Q, sigma) for f < 4, (Q, sigma, P) else. CubeCross makes six such cubes, pushed
// out along their axes by 2h, the cube k = (f * 65536 + q) mod 6 for q = j div 6 (k's parity
// picks the side, k div 2 the axis, which rotates the triple). Both follow j mod 36 only; each
// output coordinate is sigma, P or Q, plus the push for one of them.
struct FaceTable {
    IndexTable<double, 36> sigma;
    IndexTable<std::int64_t, 36> isSigma[3], isP[3];
    IndexTable<double, 36> add[3];
};

constexpr FaceTable MakeFaceTable(double h, bool cross) {
    FaceTable out{};
    for (std::uint32_t at = 0; at < 36 + MaxLanes; ++at) {
        const std::uint32_t f = (at % 36) % 6, q = (at % 36) / 6;
        out.sigma.at[at] = (f & 1u) ? h : -h;
        // The face's triple (A0, A1, A2) as sources: 0 sigma, 1 P, 2 Q.
        int A[3] = {0, 1, 2};
        if (f >= 2 && f < 4) A[0] = 1, A[1] = 2, A[2] = 0;
        if (f >= 4) A[0] = 2, A[1] = 0, A[2] = 1;
        int order[3] = {0, 1, 2};  // which of A0, A1, A2 each output takes
        double push = 0;
        if (cross) {
            const std::uint32_t k = (4 * f + q) % 6;  // 65536 mod 6 is 4
            push = (k & 1u) ? 2 * h : -2 * h;
            if (k < 2)
                order[0] = 2, order[1] = 0, order[2] = 1;
            else if (k >= 4)
                order[0] = 1, order[1] = 2, order[2] = 0;
        }
        for (int m = 0; m < 3; ++m) {
            const int source = A[order[m]];
            out.isSigma[m].at[at] = source == 0 ? -1 : 0;
            out.isP[m].at[at] = source == 1 ? -1 : 0;
            out.add[m].at[at] = order[m] == 0 ? push : 0.0;
        }
    }
    return out;
}

template <class K>
FORMULA Point<K> FacePoint(const FaceTable& t, bool pushed, const PointInput<K>& in) {
    using Num = typename K::Num;
    const Num sigma = K::Take(t.sigma, in.j);
    const Num P = in.U * sigma, Q = in.V * sigma;
    const auto pick = [&](int m) __attribute__((always_inline)) {
        const Num out = K::Select(K::TakeMask(t.isSigma[m], in.j), sigma,
                                  K::Select(K::TakeMask(t.isP[m], in.j), P, Q));
        return pushed ? out + K::Take(t.add[m], in.j) : out;
    };
    return {pick(0), pick(1), pick(2)};
}

// ---------------------------------------------------------------------------------------------
// The shapes, in the order in which they are shown.

struct CubeCrossShape : ShapeBase {
    static constexpr Shape id = Shape::CubeCross;
    static constexpr const char* name = "CubeCross";
    static constexpr FaceTable faces = MakeFaceTable(ShapeParams.CrossHalfSide, true);
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        return FacePoint(faces, true, in);
    }
};

struct PulsingBallShape : ShapeBase {
    static constexpr Shape id = Shape::PulsingBall;
    static constexpr const char* name = "PulsingBall";
    static constexpr bool UsesA = true, UsesB = true, UsesP = true;
    // The phase p + spinAngle: spinAngle reaches about 858994.
    static constexpr Reach OwnReach = Reach::Long;
    template <class K>
    FORMULA static OwnAngle<K> Own(const PointInput<K>& in) {
        return {in.p + in.spin};
    }
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>& own) {
        return BallPoint(ShapeParams.PulseRadius * own.sine, in);
    }
};

// Points of even index make two arms, the first (i mod 4 = 0) starting at pi; odd ones a bulge
// that turns against the spin, the more the farther out.
struct SpiralGalaxyShape : ShapeBase {
    static constexpr Shape id = Shape::SpiralGalaxy;
    static constexpr const char* name = "SpiralGalaxy";
    static constexpr bool UsesA = true, UsesB = true, UsesP = true;
    static constexpr bool AOnOddIndicesOnly = true;
    // The arm's winding up to 3 pi plus pi, or the bulge's twist, spinAngle times up to 1.
    static constexpr Reach OwnReach = Reach::Long;
    static constexpr auto arm = MaskBy<4>([](std::uint32_t k) { return k % 2 == 0; });
    static constexpr auto armStart =
        ValuesBy<4>([](std::uint32_t k) { return k == 0 ? std::numbers::pi : 0.0; });

    template <class K>
    FORMULA static typename K::Num BulgeWeight(typename K::Num p) {
        const typename K::Num p2 = p * p, p4 = p2 * p2;
        return p4 * p4;
    }
    template <class K>
    FORMULA static OwnAngle<K> Own(const PointInput<K>& in) {
        const typename K::Num theta =
            static_cast<double>(ShapeParams.ArmWinding) * in.p + K::Take(armStart, in.j);
        const typename K::Num phi = -in.spin * BulgeWeight<K>(in.p);
        return {K::Select(K::TakeMask(arm, in.j), theta, phi)};
    }
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>& own) {
        using Num = typename K::Num;
        const ShapeParamBlock& P = ShapeParams;
        const typename K::Mask isArm = K::TakeMask(arm, in.j);
        const Num R = in.p * (P.ArmLength + P.ArmHalfWidth * in.U * in.sb);
        const Point<K> ball = BallPoint(P.CoreRadius * BulgeWeight<K>(in.p), in);
        const Num s = own.sine, c = own.cosine;
        return {K::Select(isArm, R * s, ball.x * c - ball.y * s),
                K::Select(isArm, R * c, ball.x * s + ball.y * c),
                K::Select(isArm, P.ArmHalfThickness * in.p * in.U * in.cb, ball.z)};
    }
};

struct CubeShape : ShapeBase {
    static constexpr Shape id = Shape::Cube;
    static constexpr const char* name = "Cube";
    static constexpr FaceTable faces = MakeFaceTable(ShapeParams.CubeHalfSide, false);
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        return FacePoint(faces, false, in);
    }
};

// Water rippling out from the centre, and every 64th point a drop above it.
struct DropRippleShape : ShapeBase {
    static constexpr Shape id = Shape::DropRipple;
    static constexpr const char* name = "DropRipple";
    // The ripple's angle, 20 times a radius up to sqrt 2; its sine is all the formula reads.
    static constexpr Reach OwnReach = Reach::Long;
    static constexpr bool OwnCosine = false;
    static constexpr bool OwnKept = true;
    template <class K>
    FORMULA static OwnAngle<K> Own(const PointInput<K>& in) {
        const typename K::Num rho = K::Sqrt(in.U * in.U + in.V * in.V);
        return {ShapeParams.RippleFrequency * rho, rho};
    }
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>& own) {
        const ShapeParamBlock& P = ShapeParams;
        const typename K::Num rho = own.kept;
        // The ripple's limit at the centre, where the quotient would be 0 / 0.
        const typename K::Num lift =
            K::Select(K::Equal(rho, K::Splat(0.0)),
                      K::Splat(static_cast<double>(P.RippleAmplitude) * P.RippleFrequency),
                      P.RippleAmplitude * own.sine / rho);
        Point<K> r = {lift, P.RippleHalfSize * in.V, P.RippleHalfSize * in.U};
        if (K::Leads(in, 64)) {
            const Point<K> ball = BallPoint(K::Splat(P.DropRadius), K::Lead(in));
            const typename K::Mask drop = K::LeadMask();
            r = {K::Select(drop, ball.x + P.DropHeight, r.x), K::Select(drop, ball.y, r.y),
                 K::Select(drop, ball.z, r.z)};
        }
        return r;
    }
};

struct TorusKnotShape : ShapeBase {
    static constexpr Shape id = Shape::TorusKnot;
    static constexpr const char* name = "TorusKnot";
    static constexpr bool UsesB = true;
    // The coil angle (m = 0) and the loop angle (m = 1) follow u alone, so their sines come from
    // a table of the C library's values for every u; they are odd in u.
    static constexpr bool HasUAngles = true;
    static constexpr double UAngle(int m, double U) {
        return static_cast<double>(m == 0 ? ShapeParams.KnotCoilAngle : ShapeParams.KnotLoopAngle) *
               U;
    }
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        const ShapeParamBlock& P = ShapeParams;
        const double coil = P.KnotCoil;
        const typename K::Num R = P.KnotMajor + coil * in.uCosine[0] + in.cb;
        const typename K::Num L = coil * in.uSine[0] + in.sb;
        return {P.KnotScale * L, P.KnotScale * R * in.uCosine[1], P.KnotScale * R * in.uSine[1]};
    }
};

// Three rings by j mod 3: the outer one still, the middle one turning about x at three times the
// spin, the inner one turning about y at six times it and with the middle one.
struct GyroscopeShape : ShapeBase {
    static constexpr Shape id = Shape::Gyroscope;
    static constexpr const char* name = "Gyroscope";
    static constexpr bool UsesA = true, UsesB = true;
    // The rings' radii and turns by j mod 3, with cosine 1 and sine 0 for a turn a ring does not
    // make. The radii sit with the turns so that one base address reaches all five tables.
    struct Frame {
        IndexTable<double, 3> radius, cosChi, sinChi, cosPsi, sinPsi;
    };
    static Frame Prepare(double spin);
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame& f, const OwnSines<K>&) {
        using Num = typename K::Num;
        const Point<K> r = RingPoint(K::Take(f.radius, in.j), ShapeParams.GimbalTube, in);
        const Num cc = K::Take(f.cosChi, in.j), sc = K::Take(f.sinChi, in.j);
        const Num cp = K::Take(f.cosPsi, in.j), sp = K::Take(f.sinPsi, in.j);
        const Num x1 = r.x * cc - r.z * sc;
        const Num z1 = r.z * cc + r.x * sc;
        return {x1, r.y * cp + z1 * sp, z1 * cp - r.y * sp};
    }
};

struct SpringShape : ShapeBase {
    static constexpr Shape id = Shape::Spring;
    static constexpr const char* name = "Spring";
    static constexpr bool UsesA = true;
    // The twist, 12 V, below 13.
    static constexpr Reach OwnReach = Reach::Short;
    template <class K>
    FORMULA static OwnAngle<K> Own(const PointInput<K>& in) {
        return {ShapeParams.SpringTwist * in.V};
    }
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>& own) {
        const ShapeParamBlock& P = ShapeParams;
        const typename K::Num rho = P.SpringRadius + P.SpringTube * in.sa;
        return {rho * own.sine, rho * own.cosine, P.SpringHalfLength * in.V + P.SpringTube * in.ca};
    }
};

struct TorusShape : ShapeBase {
    static constexpr Shape id = Shape::Torus;
    static constexpr const char* name = "Torus";
    static constexpr bool UsesA = true, UsesB = true;
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        return RingPoint(K::Splat(ShapeParams.TorusMajor), ShapeParams.TorusMinor, in);
    }
};

// By i mod 4: 0 the planet, 2 its moon, odd ones its ring.
struct RingedPlanetShape : ShapeBase {
    static constexpr Shape id = Shape::RingedPlanet;
    static constexpr const char* name = "RingedPlanet";
    static constexpr bool UsesA = true, UsesB = true;
    static constexpr auto ring = MaskBy<4>([](std::uint32_t k) { return k % 2 == 1; });
    static constexpr auto moon = MaskBy<4>([](std::uint32_t k) { return k == 2; });
    static constexpr auto radius = ValuesBy<4>([](std::uint32_t k) {
        return k == 0 ? ShapeParams.PlanetRadius : k == 2 ? ShapeParams.MoonRadius : 0.0;
    });
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        const ShapeParamBlock& P = ShapeParams;
        const typename K::Mask isRing = K::TakeMask(ring, in.j), isMoon = K::TakeMask(moon, in.j);
        const Point<K> ball = BallPoint(K::Take(radius, in.j), in);
        const typename K::Num rho = P.RingRadius + P.RingHalfWidth * in.V;
        return {K::Select(isRing, K::Splat(0.0), K::Select(isMoon, ball.y, ball.x)),
                K::Select(isRing, rho * in.sa, K::Select(isMoon, ball.x + P.RingRadius, ball.y)),
                K::Select(isRing, rho * in.ca, ball.z)};
    }
};

// Ball i mod 4 of four.
struct FourBallsShape : ShapeBase {
    static constexpr Shape id = Shape::FourBalls;
    static constexpr const char* name = "FourBalls";
    static constexpr bool UsesA = true, UsesB = true;
    static constexpr auto centreX =
        ValuesBy<4>([](std::uint32_t k) { return ShapeParams.BallCentreX[k] + 0.0; });
    static constexpr auto centreY =
        ValuesBy<4>([](std::uint32_t k) { return ShapeParams.BallCentreY[k] + 0.0; });
    static constexpr auto centreZ =
        ValuesBy<4>([](std::uint32_t k) { return ShapeParams.BallCentreZ[k] + 0.0; });
    template <class K>
    FORMULA static Point<K> Place(const PointInput<K>& in, const Frame&, const OwnSines<K>&) {
        const Point<K> ball = BallPoint(K::Splat(ShapeParams.BallRadius), in);
        return {ball.z + K::Take(centreX, in.j), ball.x + K::Take(centreY, in.j),
                ball.y + K::Take(centreZ, in.j)};
    }
};

// ---------------------------------------------------------------------------------------------
// The list of shapes, in the order of the enum; every per-shape table is made from it.
using ShapeList = std::tuple<CubeCrossShape, PulsingBallShape, SpiralGalaxyShape, CubeShape,
                             DropRippleShape, TorusKnotShape, GyroscopeShape, SpringShape,
                             TorusShape, RingedPlanetShape, FourBallsShape>;

template <int k>
using ShapeAt = std::tuple_element_t<k, ShapeList>;

static_assert(std::tuple_size_v<ShapeList> == ShapeCount, "one formula for every shape");

template <std::size_t... k>
constexpr bool ListedInOrder(std::index_sequence<k...>) {
    return ((ShapeAt<k>::id == static_cast<Shape>(k)) && ...);
}
static_assert(ListedInOrder(std::make_index_sequence<ShapeCount>()), "ShapeList in enum order");

template <std::size_t... k>
constexpr int CountUAngles(std::index_sequence<k...>) {
    return (int{ShapeAt<k>::HasUAngles} + ...);
}
static_assert(CountUAngles(std::make_index_sequence<ShapeCount>()) <= 1,
              "one table of angles that follow u");

// The shape whose angles follow u alone, whose sines the kernels take from a table.
using UAngleShape = TorusKnotShape;
static_assert(UAngleShape::HasUAngles);

// Every shape's per-frame values, prepared once a frame from its spin angle; `of` points at each
// shape's, by its place in the list.
template <class List>
struct FrameValuesOf;
template <class... S>
struct FrameValuesOf<std::tuple<S...>> {
    std::tuple<typename S::Frame...> values;
};
struct ShapeFrames {
    FrameValuesOf<ShapeList> store;
    const void* of[ShapeCount];
};

// Prepares them all (render/shapes.cpp).
void PrepareShapeFrames(ShapeFrames& frames, double spin);

// The scalar instantiation: shape `shape`'s place for `point` at index i of n points, with
// frames prepared for spin.
Point3 PlaceScalar(Shape shape, PointParam point, std::int32_t i, std::int32_t n, double spin,
                   const ShapeFrames& frames);
