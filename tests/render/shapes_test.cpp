// Worked examples of every shape, computed by hand, and the reach of each.
#include "render/scene.h"
#include "render/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

PointParam Param(int u, int v) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(u)) |
           (static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)) << 16);
}

Point3 Eval(Shape shape, int u, int v, std::int32_t i, std::int32_t n, float s) {
    scene.pointIndex = i;
    scene.pointCount = n;
    scene.spinAngle = s;
    return PlaceShape(shape, Param(u, v));
}

// A ring's point as the shapes define it: radius R, tube t.
Point3 Ring(double R, double t, double a, double b) {
    const double w = R + t * std::cos(a);
    return {w * std::sin(b), w * std::cos(b), t * std::sin(a)};
}

using enum Shape;

double Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

double Unit(int value) { return value * static_cast<double>(UnitScale); }
double Angle(int value) { return value * static_cast<double>(AngleUnit); }

void ExpectPoint(const Point3& got, double x, double y, double z, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-9) << what;
    EXPECT_NEAR(got.y, y, 1e-9) << what;
    EXPECT_NEAR(got.z, z, 1e-9) << what;
}

}  // namespace

TEST(Shapes, NamesInTheOrderShown) {
    const char* const order[] = {"CubeCross", "PulsingBall", "SpiralGalaxy", "Cube",
                                 "DropRipple", "TorusKnot",   "Gyroscope",    "Spring",
                                 "Torus",     "RingedPlanet", "FourBalls"};
    ASSERT_EQ(std::size(order), static_cast<std::size_t>(ShapeCount));
    for (int k = 0; k < ShapeCount; ++k) EXPECT_EQ(std::string(ShapeNames[k]), order[k]) << k;
    EXPECT_EQ(NextShape(FourBalls), CubeCross);
}

TEST(Shapes, AtSimpleAngles) {
    // u = 0 and v = 0 make a = b = 0; v = -32768 makes b a hair past -pi.
    struct Case {
        Shape shape;
        int u, v;
        double x, y, z, within;
    };
    const Case cases[] = {
        {Torus, 0, 0, 0, 235, 0, 1e-9},           // the outer equator: 175 + 60
        {Torus, 32767, 0, 0, 115, 0, 1e-4},       // a = pi: the inner one, 175 - 60
        {Spring, 0, 0, 0, 100, 20, 1e-9},         // the tube's top at the coil's middle
        {Spring, 0, 32767, 100 * std::sin(12.0), 100 * std::cos(12.0), 170, 1e-3},
        {TorusKnot, 0, 0, 0, 196, 0, 1e-5},       // 20 (7 + 1.8 + 1)
        {TorusKnot, 0, -32768, 0, 156, 0, 1e-2},  // 20 (7 + 1.8 - 1)
        {FourBalls, 0, 0, 0, 0, 235, 1e-9},       // the first ball, its point nearest the view
    };
    for (const Case& c : cases) {
        const Point3 p = Eval(c.shape, c.u, c.v, 0, 5000, 0);
        EXPECT_NEAR(p.x, c.x, c.within) << ShapeName(c.shape) << " " << c.u << " " << c.v;
        EXPECT_NEAR(p.y, c.y, c.within) << ShapeName(c.shape) << " " << c.u << " " << c.v;
        EXPECT_NEAR(p.z, c.z, c.within) << ShapeName(c.shape) << " " << c.u << " " << c.v;
    }
}

TEST(Shapes, CubeFacesAndCubesPickedByIndex) {
    const int u = 12818, v = 4694;
    const double U = Unit(u), V = Unit(v);
    ExpectPoint(Eval(CubeCross, u, v, 0, 5000, 0), -70 * V, -210, -70 * U, "cross 0");
    ExpectPoint(Eval(CubeCross, u, v, 1, 5000, 0), 70 * U, 70 * V, -70, "cross 1");
    ExpectPoint(Eval(CubeCross, u, v, 7, 5000, 0), 70 * U, 70 * V, 210, "cross 7");
    ExpectPoint(Eval(CubeCross, u, v, 65536, 99999, 0), -70 * V, -210, -70 * U, "cross 65536");
    ExpectPoint(Eval(Cube, u, v, 4, 5000, 0), -118 * V, -118, -118 * U, "cube 4");
    ExpectPoint(Eval(Cube, u, v, 65540, 99999, 0), -118 * V, -118, -118 * U, "cube 65540");
}

TEST(Shapes, EveryCrossFaceGetsAnEqualShare) {
    // At u = v = 0 a point is the centre of its face. The six cubes sit 140 out along the axes;
    // each block of 36 indices starting at a multiple of 36 puts one point on each face of each.
    const Point3 centres[6] = {{140, 0, 0},  {-140, 0, 0}, {0, 140, 0},
                               {0, -140, 0}, {0, 0, 140},  {0, 0, -140}};
    for (int block : {0, 36, 72, 36 * 1000}) {
        std::vector<Point3> seen[6];
        for (int i = block; i < block + 36; ++i) {
            const Point3 p = Eval(CubeCross, 0, 0, i, 99999, 0);
            int cube = -1;
            for (int c = 0; c < 6; ++c)
                if (Length({p.x - centres[c].x, p.y - centres[c].y, p.z - centres[c].z}) == 70)
                    cube = c;
            ASSERT_GE(cube, 0) << i << ": on no cube's face centre";
            for (const Point3& q : seen[cube])
                EXPECT_FALSE(q.x == p.x && q.y == p.y && q.z == p.z) << i << ": a face twice";
            seen[cube].push_back(p);
        }
        for (const auto& faces : seen) EXPECT_EQ(faces.size(), 6u) << block;
    }
}

TEST(Shapes, PulsingBallRadiusFollowsPhase) {
    EXPECT_EQ(Length(Eval(PulsingBall, 1234, -4321, 0, 5000, 0.0f)), 0.0);
    // p + s = pi/2 for i / N = 0.5: the sphere of radius 230.
    const float s = static_cast<float>(std::numbers::pi / 2 - 0.5);
    const double r = 230 * std::sin(0.5 + static_cast<double>(s));
    EXPECT_NEAR(Length(Eval(PulsingBall, 1234, -4321, 50, 100, s)), std::fabs(r), 1e-9);
    EXPECT_NEAR(std::fabs(r), 230, 1e-5);
}

TEST(Shapes, SpiralGalaxyArmsAndBulge) {
    EXPECT_EQ(Length(Eval(SpiralGalaxy, 12818, 4694, 0, 5000, 1.0f)), 0.0);
    // A bulge point with p = 0.5 lies close to the centre and is not turned at s = 0.
    const Point3 bulge = Eval(SpiralGalaxy, 8000, 3000, 1, 2, 0.0f);
    EXPECT_LT(Length(bulge), 0.9);
    const double e = std::pow(0.5, 8);
    const double a = Angle(8000), b = Angle(3000);
    ExpectPoint(bulge, 230 * e * std::cos(a) * std::sin(b), 230 * e * std::cos(a) * std::cos(b),
                230 * e * std::sin(a), "bulge");
    // The two arms are half turns of each other.
    const Point3 armA = Eval(SpiralGalaxy, 1000, 2000, 8, 16, 0.0f);   // i mod 4 = 0, p = 0.5
    const Point3 armB = Eval(SpiralGalaxy, 1000, 2000, 10, 20, 0.0f);  // i mod 4 = 2, p = 0.5
    EXPECT_NEAR(armA.x, -armB.x, 1e-9);
    EXPECT_NEAR(armA.y, -armB.y, 1e-9);
    EXPECT_NEAR(armA.z, armB.z, 1e-9);
}

TEST(Shapes, DropRippleDropAndWater) {
    for (int i : {0, 64, 128, 6400}) {
        const Point3 p = Eval(DropRipple, 321, -9876, i, 99999, 0);
        EXPECT_NEAR(Length({p.x - 85, p.y, p.z}), 10, 1e-9) << i;
    }
    const Point3 edge = Eval(DropRipple, 32767, 0, 1, 5000, 0);
    // U is 32767 / 32767 in single precision, a hair below 1.
    EXPECT_NEAR(edge.x, 3 * std::sin(20.0), 1e-6);
    EXPECT_EQ(edge.y, 0.0);
    EXPECT_NEAR(edge.z, 165, 1e-6);
    // At the very centre the ripple takes its limit instead of 0 / 0.
    const Point3 centre = Eval(DropRipple, 0, 0, 1, 5000, 0);
    ExpectPoint(centre, 60, 0, 0, "centre");
}

TEST(Shapes, GyroscopeRingsAtRestAndTurning) {
    const int u = 5000, v = -7000;
    const double a = Angle(u), b = Angle(v);
    const int radius[3] = {200, 100, 150};
    for (int g = 0; g < 3; ++g) {
        // The ring follows the low 16 bits of the index: 65536 + g picks ring g.
        const Point3 p = Eval(Gyroscope, u, v, 65536 + g, 99999, 0.0f);
        const Point3 want = Ring(radius[g], 10, a, b);
        ExpectPoint(p, want.x, want.y, want.z, "rest");
    }
    // Turning keeps each ring's points at their distance from the centre, and the outer stays.
    for (int i : {0, 1, 2}) {
        const Point3 rest = Eval(Gyroscope, u, v, i, 5000, 0.0f);
        const Point3 turned = Eval(Gyroscope, u, v, i, 5000, 0.7f);
        EXPECT_NEAR(Length(rest), Length(turned), 1e-9) << i;
        if (i == 0) ExpectPoint(turned, rest.x, rest.y, rest.z, "outer");
    }
    // The middle ring turns about the x axis only.
    const Point3 middle = Eval(Gyroscope, u, v, 2, 5000, 0.7f);
    EXPECT_NEAR(middle.x, Ring(150, 10, a, b).x, 1e-9);
}

TEST(Shapes, RingedPlanetAndFourBalls) {
    for (int i = 1; i < 40; i += 2) {
        const int v = -32768 + 1500 * i;
        const Point3 p = Eval(RingedPlanet, 777 * i, v, i, 5000, 0);
        EXPECT_EQ(p.x, 0.0) << i;
        EXPECT_NEAR(Length(p), 195 + 30 * Unit(v), 1e-9) << i;
    }
    EXPECT_NEAR(Length(Eval(RingedPlanet, 100, 200, 4, 5000, 0)), 120, 1e-9);
    const Point3 moon = Eval(RingedPlanet, 100, 200, 6, 5000, 0);
    EXPECT_NEAR(Length({moon.x, moon.y - 195, moon.z}), 25, 1e-9);
    const int centres[4][3] = {{0, 0, 200}, {189, 0, -71}, {-94, 163, -71}, {-94, -163, -71}};
    for (int i = 0; i < 12; ++i) {
        const int* c = centres[i % 4];
        const Point3 p = Eval(FourBalls, 3000 * i, -2000 * i, i, 5000, 0);
        EXPECT_NEAR(Length({p.x - c[0], p.y - c[1], p.z - c[2]}), 35, 1e-9) << i;
    }
}

TEST(Shapes, NoneReachesFartherThanItsBound) {
    constexpr std::array reach = {232.2, 230.0, 230.0, 204.4, 233.4, 196.0,
                                  210.0, 200.3, 235.0, 225.0, 236.9};
    static_assert(reach.size() == ShapeCount, "a bound for every shape");
    std::vector<int> values;
    for (int k = -32768; k <= 32767; k += 1024) values.push_back(k);
    for (int k : {-32767, -16384, -1, 1, 8192, 16383, 16384, 24576, 32767}) values.push_back(k);
    const std::int32_t counts[] = {1, 7, 5000, 99999};
    const float spins[] = {0.0f, 0.4f, 1.5708f, 3.1416f, -858993.4375f, 123456.7f};
    for (int k = 0; k < ShapeCount; ++k) {
        const Shape shape = static_cast<Shape>(k);
        double farthest = 0;
        for (std::int32_t n : counts) {
            const std::int32_t indices[] = {0, 1, 2, 3, 4, 5, 6, 7, 63, 64, 65535, 65536, n / 2, n - 1};
            for (std::int32_t i : indices) {
                if (i >= n) continue;
                for (float s : spins)
                    for (int u : values)
                        for (int v : values)
                            farthest = std::max(farthest, Length(Eval(shape, u, v, i, n, s)));
            }
        }
        EXPECT_LE(farthest, reach[k] + 0.05) << ShapeName(shape);
        EXPECT_LE(farthest, 237.0) << ShapeName(shape);
        EXPECT_GE(farthest, reach[k] - 3.0) << ShapeName(shape) << " never comes near its bound";
    }
}
