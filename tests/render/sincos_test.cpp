// The block sine and cosine against the C library over every range the frame builder feeds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <vector>

#include "render/kernels.h"
#include "render/scene.h"
#include "render/shapes.h"

namespace {

// Distance from want in units of the spacing of doubles at want.
double UlpsOff(double got, double want) {
    if (got == want) return 0;
    const double spacing =
        std::nextafter(std::fabs(want), std::numeric_limits<double>::infinity()) - std::fabs(want);
    return std::fabs(got - want) / spacing;
}

struct Range {
    const char* what;
    double lo, hi;
    SinCosReach reach;
};

// The angles that vary from point to point, beyond a and b and the knot's coil and loop: the arms'
// winding, the ripple, the spring's twist, and the phases that add spinAngle (up to about 858994 in
// size) to a point's own value or multiply it by one. The short reduction serves the spring's
// twist, which follows v alone, checked below for every value it takes.
const Range ranges[] = {
    {"quarter turn", -std::numbers::pi / 4, std::numbers::pi / 4, SinCosReach::Short},
    {"a and b", -std::numbers::pi * 32768 / 32767, std::numbers::pi, SinCosReach::Short},
    {"spring twist", -12.001, 12.0, SinCosReach::Short},
    {"ripple", 0, 28.3, SinCosReach::Long},
    {"arm winding", 0, 4 * std::numbers::pi, SinCosReach::Long},
    {"spin phases", -858994.5, 858994.5, SinCosReach::Long},
    {"long reach", -1.6e6, 1.6e6, SinCosReach::Long},
};

void ExpectWithinOneUlp(KernelSet set, SinCosReach reach, const std::vector<double>& x,
                        const char* what) {
    std::vector<double> s(x.size()), c(x.size());
    SinCosBlock(set, reach, x.data(), s.data(), c.data(), x.size());
    std::size_t exactSin = 0, exactCos = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        const double ws = UlpsOff(s[k], std::sin(x[k])), wc = UlpsOff(c[k], std::cos(x[k]));
        exactSin += ws == 0;
        exactCos += wc == 0;
        if (ws > 1 || wc > 1) {
            ADD_FAILURE() << what << ": x " << x[k] << " sin off by " << ws << " ulp, cos by "
                          << wc;
            return;
        }
    }
    // Nearly all agree with the library to the last bit.
    EXPECT_GT(exactSin, x.size() * 9 / 10) << what;
    EXPECT_GT(exactCos, x.size() * 9 / 10) << what;
}

class SinCosKernels : public ::testing::TestWithParam<KernelSet> {
  protected:
    void SetUp() override {
        if (!KernelSetAvailable(GetParam())) GTEST_SKIP() << "processor lacks this kernel set";
    }
};

}  // namespace

void PrintTo(KernelSet set, std::ostream* out) {
    *out << KernelSetName(set);
}

TEST_P(SinCosKernels, EveryAngleOfAPointParameterExactly) {
    std::vector<std::int16_t> u;
    for (int k = -32768; k <= 32767; ++k) u.push_back(static_cast<std::int16_t>(k));
    std::vector<double> s(u.size()), c(u.size());
    ParameterSinCosBlock(GetParam(), u.data(), s.data(), c.data(), u.size());
    for (std::size_t k = 0; k < u.size(); ++k) {
        const double a = u[k] * static_cast<double>(AngleUnit);
        ASSERT_EQ(s[k], std::sin(a)) << u[k];
        ASSERT_EQ(c[k], std::cos(a)) << u[k];
    }
}

TEST_P(SinCosKernels, SweepsOfTheRangesServed) {
    for (const Range& r : ranges) {
        std::vector<double> x;
        const int steps = 400000;
        // An even sweep with an odd step, so that it hits no special points by design.
        for (int k = 0; k <= steps; ++k)
            x.push_back(r.lo + (r.hi - r.lo) * (k + 0.318309886) / (steps + 1));
        ExpectWithinOneUlp(GetParam(), r.reach, x, r.what);
    }
}

TEST_P(SinCosKernels, EveryValueOfTheSpringsTwist) {
    std::vector<double> x;
    for (int v = -32768; v <= 32767; ++v)
        x.push_back(static_cast<double>(ShapeParams.SpringTwist) *
                    (v * static_cast<double>(UnitScale)));
    ExpectWithinOneUlp(GetParam(), SinCosReach::Short, x, "spring twist");
}

TEST_P(SinCosKernels, EveryKnotAngleExactly) {
    std::vector<std::int16_t> u;
    for (int k = -32768; k <= 32767; ++k) u.push_back(static_cast<std::int16_t>(k));
    const std::size_t n = u.size();
    std::vector<double> coilSine(n), coilCosine(n), loopSine(n), loopCosine(n);
    UAngleSinCosBlock(GetParam(), u.data(), coilSine.data(), coilCosine.data(), loopSine.data(),
                      loopCosine.data(), n);
    for (std::size_t k = 0; k < n; ++k) {
        const double U = u[k] * static_cast<double>(UnitScale);
        const double gamma = static_cast<double>(ShapeParams.KnotCoilAngle) * U;
        const double lambda = static_cast<double>(ShapeParams.KnotLoopAngle) * U;
        ASSERT_EQ(coilSine[k], std::sin(gamma)) << u[k];
        ASSERT_EQ(coilCosine[k], std::cos(gamma)) << u[k];
        ASSERT_EQ(loopSine[k], std::sin(lambda)) << u[k];
        ASSERT_EQ(loopCosine[k], std::cos(lambda)) << u[k];
    }
}

TEST_P(SinCosKernels, ExactValuesAndQuadrantEdges) {
    for (SinCosReach reach : {SinCosReach::Short, SinCosReach::Long}) {
        const double zero[] = {0.0};
        double s, c;
        SinCosBlock(GetParam(), reach, zero, &s, &c, 1);
        EXPECT_EQ(s, 0.0);
        EXPECT_EQ(c, 1.0);
    }
    // At multiples of pi/4 up to the largest spin phases, where the reduction changes quadrant
    // and the results come nearest to 0.
    std::vector<double> x;
    std::vector<int> multiples;
    for (int n = -64; n <= 64; ++n) multiples.push_back(n);
    for (int n : {1000, 12345, 100001, 555555, 1093671})
        multiples.push_back(n), multiples.push_back(-n);
    for (int n : multiples) {
        const double m = n * (std::numbers::pi / 4);
        x.push_back(m);
        x.push_back(std::nextafter(m, 2e6));
        x.push_back(std::nextafter(m, -2e6));
    }
    for (double tiny : {1e-300, 1e-20, 1e-9, 3e-5}) {
        x.push_back(tiny);
        x.push_back(-tiny);
    }
    ExpectWithinOneUlp(GetParam(), SinCosReach::Long, x, "multiples of pi/4 and tiny values");
}

INSTANTIATE_TEST_SUITE_P(Sets, SinCosKernels, ::testing::ValuesIn(AllKernelSets),
                         [](const ::testing::TestParamInfo<KernelSet>& info) {
                             return KernelSetName(info.param);
                         });
