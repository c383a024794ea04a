#include "render/frame.h"

#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Vectors of four doubles, and the integer and float vectors that go with them. Without AVX the
// compiler carries each in two SSE2 registers.
typedef double D4 __attribute__((vector_size(32)));
typedef std::int64_t L4 __attribute__((vector_size(32)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint32_t U4 __attribute__((vector_size(16)));
typedef float F4 __attribute__((vector_size(16)));

// For four consecutive points of CubeCross or Cube: sigma, and for each output coordinate whether
// it is sigma, P (else Q), and what is added to it (the shift of the cube, or 0).
struct FacePattern {
    double sigma[4];
    std::int64_t isSigma[3][4];
    std::int64_t isP[3][4];
    double add[3][4];
};

// The nine patterns of four consecutive values of j mod 36 that start at a multiple of 4.
constexpr std::array<FacePattern, 9> MakeFacePatterns(int halfSide, bool cross) {
    std::array<FacePattern, 9> patterns{};
    for (std::uint32_t c = 0; c < 9; ++c) {
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            const std::uint32_t j = 4 * c + lane;
            const std::uint32_t f = j % 6, q = j / 6;
            FacePattern& out = patterns[c];
            out.sigma[lane] = (f & 1u) ? halfSide : -halfSide;
            // The face's triple (A0, A1, A2) as sources: 0 sigma, 1 P, 2 Q.
            int A[3] = {0, 1, 2};
            if (f >= 2 && f < 4) A[0] = 1, A[1] = 2, A[2] = 0;
            if (f >= 4) A[0] = 2, A[1] = 0, A[2] = 1;
            int order[3] = {0, 1, 2};  // which A each output takes
            double shift = 0;
            if (cross) {
                const std::uint32_t k = (4 * f + q) % 6;
                shift = (k & 1u) ? 2.0 * halfSide : -2.0 * halfSide;
                if (k < 2) order[0] = 2, order[1] = 0, order[2] = 1;
                else if (k >= 4) order[0] = 1, order[1] = 2, order[2] = 0;
            }
            for (int m = 0; m < 3; ++m) {
                const int source = A[order[m]];
                out.isSigma[m][lane] = source == 0 ? -1 : 0;
                out.isP[m][lane] = source == 1 ? -1 : 0;
                out.add[m][lane] = order[m] == 0 ? shift : 0.0;
            }
        }
    }
    return patterns;
}

constexpr std::array<FacePattern, 9> CrossPatterns = MakeFacePatterns(70, true);
constexpr std::array<FacePattern, 9> CubePatterns = MakeFacePatterns(118, false);

// For four consecutive points of Gyroscope: each one's ring radius and the turns of its ring,
// cosine 1 and sine 0 for a turn it does not make.
struct GimbalPattern {
    double radius[4];
    double cosChi[4], sinChi[4];
    double cosPsi[4], sinPsi[4];
};

// Everything the block kernels need of one frame.
struct FrameJob {
    const PointParam* points;
    std::uint32_t* pixels;
    std::uint32_t count;
    double blend, keep;            // weight of the to shape and of the from shape
    double spin;                   // spinAngle
    double cs, ss, ct, st;         // cosines and sines of spinAngle and tiltAngle
    double shadeScale, shadeBias;
    GimbalPattern gimbals[3];      // by j mod 12 / 4
    FloatPoint3 lastFrom;          // the from point of the last point, during a morph
};

}  // namespace

// The kernels pass vectors of four doubles between always-inlined functions only, so the ABI
// that such vectors would have in calls without AVX never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {
namespace baseline {
#define KERNELS_WIDE 0
#include "render/point_kernels.inc"
#undef KERNELS_WIDE
}  // namespace baseline
}  // namespace

#pragma GCC push_options
#pragma GCC target("avx2")
namespace {
namespace wide {
#define KERNELS_WIDE 1
#include "render/point_kernels.inc"
#undef KERNELS_WIDE
}  // namespace wide
}  // namespace
#pragma GCC pop_options

namespace {

bool WideAvailable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

KernelSet chosenSet = WideAvailable() ? KernelSet::Wide : KernelSet::Baseline;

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
    for (std::uint32_t c = 0; c < 3; ++c) {
        for (std::uint32_t lane = 0; lane < 4; ++lane) {
            const std::uint32_t g = (4 * c + lane) % P.GimbalCount;
            GimbalPattern& out = job.gimbals[c];
            out.radius[lane] = g == 0 ? P.OuterGimbalRadius : g == 1 ? P.InnerGimbalRadius : P.MiddleGimbalRadius;
            out.cosChi[lane] = g == 1 ? cc : 1.0;
            out.sinChi[lane] = g == 1 ? sc : 0.0;
            out.cosPsi[lane] = g != 0 ? cp : 1.0;
            out.sinPsi[lane] = g != 0 ? sp : 0.0;
        }
    }

    const bool wideSet = chosenSet == KernelSet::Wide;
    if (morph)
        (wideSet ? wide::MorphRunners : baseline::MorphRunners)[from](job);
    else
        (wideSet ? wide::StillRunners : baseline::StillRunners)[from](job);

    scene.pointIndex = scene.pointCount;
    if (morph) scene.fromPoint = job.lastFrom;
    return true;
}

}  // namespace

bool KernelSetAvailable(KernelSet set) { return set == KernelSet::Baseline || WideAvailable(); }

KernelSet CurrentKernelSet() { return chosenSet; }

void SelectKernelSet(KernelSet set) {
    if (KernelSetAvailable(set)) chosenSet = set;
}

void SinCosBlock(KernelSet set, const double* x, double* sines, double* cosines, std::size_t n) {
    if (set == KernelSet::Wide && WideAvailable())
        wide::SinCosBlock(x, sines, cosines, n);
    else
        baseline::SinCosBlock(x, sines, cosines, n);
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
