#include "render/frame.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "render/kernels.h"
#include "render/reference.h"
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
    if (!RoundInto(z2 * static_cast<double>(ShadeScale) + ShadeBias, INT32_MIN, INT32_MAX, b))
        return;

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

namespace {

// What comes before a frame's points: the schedule moves on by one frame and the view takes
// its angles.
void AdvanceFrame() {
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
}

// Every point through the shape functions and PlotPoint, one at a time.
void BuildPointsOneByOne() {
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

// The widest block of the kernels, and the length of the lane tables they read W lanes from at
// an offset below the table's period.
constexpr std::uint32_t MaxLanes = 16;

// CubeCross and Cube by j mod 36, entry j for j up to 36 + MaxLanes: sigma, and for each output
// coordinate whether it is sigma, P (else Q), and what is added to it (the shift of the cube, or
// 0).
struct FaceLanes {
    static constexpr std::uint32_t Length = 36 + MaxLanes;
    double sigma[Length];
    std::int64_t isSigma[3][Length];
    std::int64_t isP[3][Length];
    double add[3][Length];
};

constexpr FaceLanes MakeFaceLanes(int halfSide, bool cross) {
    FaceLanes out{};
    for (std::uint32_t j = 0; j < FaceLanes::Length; ++j) {
        const std::uint32_t f = (j % 36) % 6, q = (j % 36) / 6;
        out.sigma[j] = (f & 1u) ? halfSide : -halfSide;
        // The face's triple (A0, A1, A2) as sources: 0 sigma, 1 P, 2 Q.
        int A[3] = {0, 1, 2};
        if (f >= 2 && f < 4) A[0] = 1, A[1] = 2, A[2] = 0;
        if (f >= 4) A[0] = 2, A[1] = 0, A[2] = 1;
        int order[3] = {0, 1, 2};  // which of A0, A1, A2 each output takes
        double shift = 0;
        if (cross) {
            // (f * 65536 + q) mod 6, as 65536 mod 6 is 4.
            const std::uint32_t k = (4 * f + q) % 6;
            shift = (k & 1u) ? 2.0 * halfSide : -2.0 * halfSide;
            if (k < 2)
                order[0] = 2, order[1] = 0, order[2] = 1;
            else if (k >= 4)
                order[0] = 1, order[1] = 2, order[2] = 0;
        }
        for (int m = 0; m < 3; ++m) {
            const int source = A[order[m]];
            out.isSigma[m][j] = source == 0 ? -1 : 0;
            out.isP[m][j] = source == 1 ? -1 : 0;
            out.add[m][j] = order[m] == 0 ? shift : 0.0;
        }
    }
    return out;
}

constexpr FaceLanes CrossLanes = MakeFaceLanes(70, true);
constexpr FaceLanes CubeLanes = MakeFaceLanes(118, false);

// Lane k of a block whose first index is a multiple of 4 has i mod 4 = k mod 4: the patterns of
// the shapes that pick by index bits.
struct LaneTable {
    std::int64_t even[MaxLanes], odd[MaxLanes], third[MaxLanes], first[MaxLanes];
    double number[MaxLanes], firstArm[MaxLanes];
};

constexpr LaneTable MakeLanePatterns() {
    LaneTable t{};
    for (std::uint32_t k = 0; k < MaxLanes; ++k) {
        t.even[k] = k % 2 == 0 ? -1 : 0;
        t.odd[k] = k % 2 == 1 ? -1 : 0;
        t.third[k] = k % 4 == 2 ? -1 : 0;
        t.first[k] = k == 0 ? -1 : 0;
        t.number[k] = k;
        t.firstArm[k] = k % 4 == 0 ? std::numbers::pi : 0.0;  // the first arm starts at pi
    }
    return t;
}

constexpr LaneTable LanePatterns = MakeLanePatterns();

// Gyroscope by j mod 3, entry j for j up to 3 + MaxLanes: the ring's radius and its turns, with
// cosine 1 and sine 0 for a turn it does not make.
struct GimbalLanes {
    static constexpr std::uint32_t Length = 3 + MaxLanes;
    double radius[Length];
    double cosChi[Length], sinChi[Length];
    double cosPsi[Length], sinPsi[Length];
};

// Sine and cosine of k * AngleUnit for k = 0..32768, from the C library: every value the angles a
// and b of the shapes take, up to sign. 512 KiB, filled before the first frame that needs it.
// Both tables start on a cache line, so that no entry is split across two.
struct ParameterSinCosEntry {
    double sine, cosine;
};
constexpr std::uint32_t ParameterTableLength = 32769;
alignas(64) ParameterSinCosEntry parameterTable[ParameterTableLength];
bool parameterTableFilled = false;

void FillParameterTable() {
    for (std::uint32_t k = 0; k < ParameterTableLength; ++k) {
        const double x = k * static_cast<double>(AngleUnit);
        parameterTable[k] = {std::sin(x), std::cos(x)};
    }
    parameterTableFilled = true;
}

// TorusKnot's coil and loop angles follow u alone: the sines and cosines of both for |u| =
// 0..32768, from the C library, as a shape function computes them. 1 MiB, filled before the first
// frame that shows the knot. The angles are odd in u, like their sines, so the entry for |u| serves
// both signs.
struct KnotSinCosEntry {
    double coilSine, coilCosine, loopSine, loopCosine;
};
alignas(64) KnotSinCosEntry knotTable[ParameterTableLength];
bool knotTableFilled = false;

void FillKnotTable() {
    const ShapeParamBlock& P = ShapeParams;
    for (std::uint32_t k = 0; k < ParameterTableLength; ++k) {
        const double U = k * static_cast<double>(UnitScale);
        const double gamma = static_cast<double>(P.KnotCoilAngle) * U;
        const double lambda = static_cast<double>(P.KnotLoopAngle) * U;
        knotTable[k] = {std::sin(gamma), std::cos(gamma), std::sin(lambda), std::cos(lambda)};
    }
    knotTableFilled = true;
}

// Everything the block kernels need of one frame.
struct FrameJob {
    const PointParam* points;
    std::uint32_t* pixels;
    std::uint32_t count;
    double blend, keep;     // weight of the to shape and of the from shape
    double spin;            // spinAngle
    double cs, ss, ct, st;  // cosines and sines of spinAngle and tiltAngle
    double shadeScale, shadeBias;
    GimbalLanes gimbals;
    double planetRadius[MaxLanes];   // RingedPlanet by i mod 4: planet, ring, moon, ring
    double ballCentre[3][MaxLanes];  // FourBalls by i mod 4
    FloatPoint3 lastFrom;            // the from point of the last point, during a morph
};

}  // namespace

// The kernels pass vectors of four doubles between always-inlined functions only, so the ABI
// that such vectors would have in calls without AVX never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
namespace baseline {
#define KERNEL_ISA 0
#define KERNEL_LANES 4
#include "render/point_kernels.inc"
#undef KERNEL_LANES
#undef KERNEL_ISA
}  // namespace baseline
}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
namespace avx2 {
#define KERNEL_ISA 1
#define KERNEL_LANES 4
#include "render/point_kernels.inc"
#undef KERNEL_LANES
#undef KERNEL_ISA
}  // namespace avx2
}  // namespace
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq")
namespace {
namespace avx512 {
#define KERNEL_ISA 2
#define KERNEL_LANES 8
#include "render/point_kernels.inc"
#undef KERNEL_LANES
#undef KERNEL_ISA
}  // namespace avx512
}  // namespace
#pragma GCC pop_options

namespace {

bool Supported(KernelSet set) {
    __builtin_cpu_init();
    switch (set) {
        case KernelSet::Baseline:
            return true;
        case KernelSet::Avx2:
            return __builtin_cpu_supports("avx2");
        case KernelSet::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    }
    return false;
}

KernelSet Widest() {
    if (Supported(KernelSet::Avx512)) return KernelSet::Avx512;
    if (Supported(KernelSet::Avx2)) return KernelSet::Avx2;
    return KernelSet::Baseline;
}

KernelSet chosenSet = Widest();

int TableIndex(ShapeFn shape) {
    for (int k = 0; k < ShapeCount; ++k)
        if (ShapeTable[k] == shape) return k;
    return -1;
}

// Builds the frame's points with the block kernels. Only the pairs of shapes that the schedule
// shows are compiled; any other, such as a shape from outside the table, is left to the caller.
bool BuildPointsInBlocks() {
    const int from = TableIndex(scene.fromShape);
    if (from < 0 || scene.pointCount <= 0) return false;
    const bool morph = scene.morphWeight != 0;
    if (morph && scene.toShape != ShapeTable[(from + 1) % ShapeCount]) return false;

    if (!parameterTableFilled) FillParameterTable();
    if (!knotTableFilled && (scene.fromShape == TorusKnot || (morph && scene.toShape == TorusKnot)))
        FillKnotTable();

    FrameJob job;
    job.points = pointSet;
    job.pixels = frameBuffer;
    job.count = static_cast<std::uint32_t>(scene.pointCount);
    job.blend = static_cast<double>(scene.morphWeight) * static_cast<double>(MorphStep);
    job.keep = 1.0 - job.blend;
    job.spin = scene.spinAngle;
    const double s = scene.spinAngle, t = scene.tiltAngle;
    job.cs = std::cos(s);
    job.ss = std::sin(s);
    job.ct = std::cos(t);
    job.st = std::sin(t);
    job.shadeScale = static_cast<double>(ShadeScale);
    job.shadeBias = ShadeBias;
    const ShapeParamBlock& P = ShapeParams;
    const double psi = P.MiddleGimbalRate * job.spin, chi = P.InnerGimbalRate * job.spin;
    const double cp = std::cos(psi), sp = std::sin(psi), cc = std::cos(chi), sc = std::sin(chi);
    for (std::uint32_t k = 0; k < MaxLanes; ++k) {
        job.planetRadius[k] = k % 4 == 0 ? P.PlanetRadius : k % 4 == 2 ? P.MoonRadius : 0;
        job.ballCentre[0][k] = P.BallCentreX[k % 4];
        job.ballCentre[1][k] = P.BallCentreY[k % 4];
        job.ballCentre[2][k] = P.BallCentreZ[k % 4];
    }
    GimbalLanes& g = job.gimbals;
    for (std::uint32_t j = 0; j < GimbalLanes::Length; ++j) {
        const std::uint32_t ring = j % P.GimbalCount;
        g.radius[j] = ring == 0   ? P.OuterGimbalRadius
                      : ring == 1 ? P.InnerGimbalRadius
                                  : P.MiddleGimbalRadius;
        g.cosChi[j] = ring == 1 ? cc : 1.0;
        g.sinChi[j] = ring == 1 ? sc : 0.0;
        g.cosPsi[j] = ring != 0 ? cp : 1.0;
        g.sinPsi[j] = ring != 0 ? sp : 0.0;
    }

    using Runner = void (*)(FrameJob&);
    const Runner* const* runners = chosenSet == KernelSet::Avx512 ? avx512::Runners
                                   : chosenSet == KernelSet::Avx2 ? avx2::Runners
                                                                  : baseline::Runners;
    runners[morph ? 1 : 0][from](job);

    scene.pointIndex = scene.pointCount;
    if (morph) scene.fromPoint = job.lastFrom;
    return true;
}

}  // namespace

bool KernelSetAvailable(KernelSet set) {
    return Supported(set);
}

void ParameterSinCosBlock(KernelSet set, const std::int16_t* u, double* sines, double* cosines,
                          std::size_t n) {
    if (!parameterTableFilled) FillParameterTable();
    if (!Supported(set)) set = KernelSet::Baseline;
    if (set == KernelSet::Avx512)
        avx512::ParameterSinCosBlock(u, sines, cosines, n);
    else if (set == KernelSet::Avx2)
        avx2::ParameterSinCosBlock(u, sines, cosines, n);
    else
        baseline::ParameterSinCosBlock(u, sines, cosines, n);
}

void KnotSinCosBlock(KernelSet set, const std::int16_t* u, double* coilSines, double* coilCosines,
                     double* loopSines, double* loopCosines, std::size_t n) {
    if (!knotTableFilled) FillKnotTable();
    if (!Supported(set)) set = KernelSet::Baseline;
    const auto block = set == KernelSet::Avx512 ? avx512::KnotSinCosBlock
                       : set == KernelSet::Avx2 ? avx2::KnotSinCosBlock
                                                : baseline::KnotSinCosBlock;
    block(u, coilSines, coilCosines, loopSines, loopCosines, n);
}

KernelSet CurrentKernelSet() {
    return chosenSet;
}

void SelectKernelSet(KernelSet set) {
    if (Supported(set)) chosenSet = set;
}

void SinCosBlock(KernelSet set, SinCosReach reach, const double* x, double* sines, double* cosines,
                 std::size_t n) {
    if (!Supported(set)) set = KernelSet::Baseline;
    const bool isLong = reach == SinCosReach::Long;
    if (set == KernelSet::Avx512)
        (isLong ? avx512::SinCosBlock<true> : avx512::SinCosBlock<false>)(x, sines, cosines, n);
    else if (set == KernelSet::Avx2)
        (isLong ? avx2::SinCosBlock<true> : avx2::SinCosBlock<false>)(x, sines, cosines, n);
    else
        (isLong ? baseline::SinCosBlock<true> : baseline::SinCosBlock<false>)(x, sines, cosines, n);
}

void BuildFrame() {
    AdvanceFrame();
    if (!BuildPointsInBlocks()) BuildPointsOneByOne();
}

void ReferenceBuildFrame() {
    AdvanceFrame();
    BuildPointsOneByOne();
}

void SeekSchedule(std::uint32_t frame) {
    // Every frame whose number is a multiple of the period switches shapes; frame 0 is the first.
    const std::uint64_t switches =
        (static_cast<std::uint64_t>(frame) + ShapePeriod - 1) / ShapePeriod;
    scene.frameCounter = frame;
    scene.shapeIndex = static_cast<std::uint16_t>(switches % ShapeCount);
    scene.toShape = ShapeTable[scene.shapeIndex];
    scene.fromShape =
        switches == 0 ? nullptr : ShapeTable[(scene.shapeIndex + ShapeCount - 1) % ShapeCount];
    // The weight the previous frame left behind.
    const std::uint32_t last = frame - 1;
    scene.morphWeight = (frame != 0 && ((last >> 8) & 3u) == 3u) ? (last & 0xFFu) : 0;
}
