#pragma once

#include <bit>
#include <cstdint>

#include "render/scene.h"

inline constexpr int ShapeCount = 11;

// The eleven shapes in the order in which they are shown.
Point3 CubeCross(PointParam point);
Point3 PulsingBall(PointParam point);
Point3 SpiralGalaxy(PointParam point);
Point3 Cube(PointParam point);
Point3 DropRipple(PointParam point);
Point3 TorusKnot(PointParam point);
Point3 Gyroscope(PointParam point);
Point3 Spring(PointParam point);
Point3 Torus(PointParam point);
Point3 RingedPlanet(PointParam point);
Point3 FourBalls(PointParam point);

extern const ShapeFn ShapeTable[ShapeCount];
extern const char* const ShapeNames[ShapeCount];

// The shapes' constants, one read-only block.
struct ShapeParamBlock {
    std::int16_t TorusMinor;
    std::int16_t TorusMajor;
    std::int16_t BallCentreX[4];
    std::int16_t BallCentreY[4];
    std::int16_t BallCentreZ[4];
    std::int16_t BallRadius;
    std::int16_t CubeHalfSide;
    std::int16_t SpringRadius;
    std::int16_t SpringTube;
    std::int16_t SpringHalfLength;
    std::int16_t SpringTwist;
    std::int16_t RippleHalfSize;
    std::int16_t RippleAmplitude;
    std::int16_t RippleFrequency;
    std::int16_t DropHeight;
    std::int16_t DropRadius;
    std::int16_t PlanetRadius;
    std::int16_t MoonRadius;
    std::int16_t RingRadius;
    std::int16_t RingHalfWidth;
    std::int16_t GimbalTube;
    std::int16_t InnerGimbalRadius;
    std::int16_t MiddleGimbalRadius;
    std::int16_t OuterGimbalRadius;
    std::int16_t InnerGimbalRate;
    std::int16_t MiddleGimbalRate;
    std::int16_t KnotMajor;
    float KnotCoil;
    float KnotLoopAngle;
    float KnotCoilAngle;
    std::int16_t KnotScale;
    std::int16_t ArmHalfWidth;
    std::int16_t ArmHalfThickness;
    std::int16_t ArmLength;
    float ArmWinding;
    std::int16_t CoreRadius;
    std::int16_t CrossHalfSide;
    std::int16_t PulseRadius;
    float PhaseRate;
    std::uint16_t GimbalCount;
    std::uint16_t FaceCount;
};

extern const ShapeParamBlock ShapeParams;

// The three point builders that several shapes share, from the point's angles a and b (and, for
// FacePoint, its in-face coordinates U, V and face selector j).
Point3 BallPoint(double r, double a, double b);
Point3 RingPoint(double R, double t, double a, double b);
struct FaceResult {
    Point3 point;
    std::uint32_t face;      // f = j mod 6
    std::uint32_t quotient;  // q = j div 6
};
FaceResult FacePoint(double h, double U, double V, std::uint32_t j);
