// The shapes in doubles: the formulas of render/shape_formulas.h instantiated with the scalar
// number kit, one point at a time, with the C library's sines and cosines.
#include "render/shapes.h"

#include <array>
#include <cmath>
#include <utility>

#include "render/shape_formulas.h"

namespace {

// The number kit of one point: a mask is a bool, and a table gives the entry of the point's j.
struct ScalarKit {
    using Num = double;
    using Mask = bool;
    static double Splat(double x) { return x; }
    // Both values are computed before the choice. At DropRipple's centre rho is 0, and its
    // quotient 0 / 0 arrives here as a NaN in b and is dropped.
    static double Select(bool m, double a, double b) { return m ? a : b; }
    static double Sqrt(double x) { return std::sqrt(x); }
    static bool Equal(double a, double b) { return a == b; }
    template <std::uint32_t Period>
    static double Take(const IndexTable<double, Period>& t, std::uint32_t j) {
        return t.at[j % Period];
    }
    template <std::uint32_t Period>
    static bool TakeMask(const IndexTable<std::int64_t, Period>& t, std::uint32_t j) {
        return t.at[j % Period] != 0;
    }
    static bool Leads(const PointInput<ScalarKit>& in, std::uint32_t n) { return in.j % n == 0; }
    // Computes the sines and cosines itself, because DropRipple sets neither UsesA nor UsesB and
    // PlaceWith leaves them at 0 for it.
    static PointInput<ScalarKit> Lead(const PointInput<ScalarKit>& in) {
        PointInput<ScalarKit> lead = in;
        const double a = in.u * static_cast<double>(AngleUnit);
        const double b = in.v * static_cast<double>(AngleUnit);
        lead.sa = std::sin(a), lead.ca = std::cos(a), lead.sb = std::sin(b), lead.cb = std::cos(b);
        return lead;
    }
    static bool LeadMask() { return true; }
};

// Fills in the inputs S declares, then runs its formula in two steps: Own gives an angle, whose
// sine and cosine go to Place. An undeclared input stays 0, so a formula that reads one gets 0
// without an error.
template <class S>
Point3 PlaceWith(PointParam point, std::int32_t i, std::int32_t n, double spin,
                 const ShapeFrames& frames) {
    PointInput<ScalarKit> in{};
    in.u = ParamU(point);
    in.v = ParamV(point);
    in.U = in.u * static_cast<double>(UnitScale);
    in.V = in.v * static_cast<double>(UnitScale);
    const double a = in.u * static_cast<double>(AngleUnit);
    const double b = in.v * static_cast<double>(AngleUnit);
    if constexpr (S::UsesA) in.sa = std::sin(a), in.ca = std::cos(a);
    if constexpr (S::UsesB) in.sb = std::sin(b), in.cb = std::cos(b);
    if constexpr (S::HasUAngles)
        for (int m = 0; m < 2; ++m) {
            const double angle = S::UAngle(m, in.U);
            in.uSine[m] = std::sin(angle);
            in.uCosine[m] = std::cos(angle);
        }
    if constexpr (S::UsesP) in.p = static_cast<double>(i) / static_cast<double>(n);
    in.spin = spin;
    // Tables follow j, not i, so a pattern whose period does not divide 65536 restarts there:
    // points 65535 and 65536 have j 65535 and 0, both 0 mod 3, and share a Gyroscope ring.
    in.j = static_cast<std::uint32_t>(i) & 0xFFFFu;
    OwnSines<ScalarKit> own{};
    if constexpr (S::OwnReach != Reach::None) {
        const OwnAngle<ScalarKit> angle = S::Own(in);
        own.sine = std::sin(angle.angle);
        if constexpr (S::OwnCosine) own.cosine = std::cos(angle.angle);
        own.kept = angle.kept;
    }
    // The cast holds because PrepareAll stored the address of this same S::Frame at this index;
    // ListedInOrder asserts that list place and id agree.
    const auto& frame = *static_cast<const typename S::Frame*>(frames.of[static_cast<int>(S::id)]);
    const Point<ScalarKit> r = S::Place(in, frame, own);
    return {r.x, r.y, r.z};
}

using ScalarPlacer = Point3 (*)(PointParam, std::int32_t, std::int32_t, double, const ShapeFrames&);

template <std::size_t... k>
constexpr std::array<ScalarPlacer, sizeof...(k)> MakePlacers(std::index_sequence<k...>) {
    return {&PlaceWith<ShapeAt<k>>...};
}
constexpr auto placers = MakePlacers(std::make_index_sequence<ShapeCount>());

// Stores each shape's values, then their address. The addresses point into frames itself, so a
// copied ShapeFrames would still refer to the original's store.
template <std::size_t... k>
void PrepareAll(ShapeFrames& frames, double spin, std::index_sequence<k...>) {
    ((std::get<k>(frames.store.values) = ShapeAt<k>::Prepare(spin),
      frames.of[k] = &std::get<k>(frames.store.values)),
     ...);
}

template <std::size_t... k>
constexpr std::array<const char*, sizeof...(k)> MakeNames(std::index_sequence<k...>) {
    return {ShapeAt<k>::name...};
}

}  // namespace

const std::array<const char*, ShapeCount> ShapeNames =
    MakeNames(std::make_index_sequence<ShapeCount>());

// Place turns by chi first, then by psi. Ring 1 takes both and ring 2 psi alone; ring 0 gets
// cosine 1 and sine 0 for both and comes through unchanged.
GyroscopeShape::Frame GyroscopeShape::Prepare(double spin) {
    const ShapeParamBlock& P = ShapeParams;
    const double psi = P.MiddleGimbalRate * spin, chi = P.InnerGimbalRate * spin;
    const double cp = std::cos(psi), sp = std::sin(psi), cc = std::cos(chi), sc = std::sin(chi);
    // Ring 0 is the outer one, 1 the inner, 2 the middle.
    return {ValuesBy<3>([&](std::uint32_t ring) {
                return static_cast<double>(ring == 0   ? P.OuterGimbalRadius
                                           : ring == 1 ? P.InnerGimbalRadius
                                                       : P.MiddleGimbalRadius);
            }),
            ValuesBy<3>([&](std::uint32_t ring) { return ring == 1 ? cc : 1.0; }),
            ValuesBy<3>([&](std::uint32_t ring) { return ring == 1 ? sc : 0.0; }),
            ValuesBy<3>([&](std::uint32_t ring) { return ring != 0 ? cp : 1.0; }),
            ValuesBy<3>([&](std::uint32_t ring) { return ring != 0 ? sp : 0.0; })};
}

void PrepareShapeFrames(ShapeFrames& frames, double spin) {
    PrepareAll(frames, spin, std::make_index_sequence<ShapeCount>());
}

// The table is indexed unchecked, so shape must be below ShapeCount. Pass the spin that frames was
// prepared with: Own reads the argument, Place the prepared values.
Point3 PlaceScalar(Shape shape, PointParam point, std::int32_t i, std::int32_t n, double spin,
                   const ShapeFrames& frames) {
    return placers[static_cast<int>(shape)](point, i, n, spin, frames);
}

// Index, count and spin come from the scene, so set them first. Each call prepares every shape's
// frame values; a loop over points can prepare once and call PlaceScalar.
Point3 PlaceShape(Shape shape, PointParam point) {
    ShapeFrames frames;
    const double spin = scene.spinAngle;
    PrepareShapeFrames(frames, spin);
    return PlaceScalar(shape, point, scene.pointIndex, scene.pointCount, spin, frames);
}
