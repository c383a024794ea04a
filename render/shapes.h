// The shapes: their names in the order in which they are shown, their constants, and the scalar
// evaluation of one point. Each shape's formula and facts are in render/shape_formulas.h.
#pragma once

#include <array>
#include <cstdint>

// The float whose single-precision encoding is `bits`, at compile time. The compiler's built-in
// is what std::bit_cast is made of, and is there where the C++ library lacks std::bit_cast (the
// one of the WebAssembly build).
constexpr float FloatFromBits(std::uint32_t bits) {
    return __builtin_bit_cast(float, bits);
}

// One point of the cloud: two signed 16-bit shape parameters, u in the low half of the word and
// v in the high half.
using PointParam = std::uint32_t;

inline std::int16_t ParamU(PointParam point) {
    return static_cast<std::int16_t>(point & 0xFFFFu);
}
inline std::int16_t ParamV(PointParam point) {
    return static_cast<std::int16_t>(point >> 16);
}

// A point in frame units: x to the right, y upwards, z the depth (larger is nearer and brighter).
struct Point3 {
    double x, y, z;
};

// The shapes in the order in which they are shown. ShapeList in render/shape_formulas.h lists
// their formulas in the same order, which the compiler checks.
enum class Shape : std::uint8_t {
    CubeCross,
    PulsingBall,
    SpiralGalaxy,
    Cube,
    DropRipple,
    TorusKnot,
    Gyroscope,
    Spring,
    Torus,
    RingedPlanet,
    FourBalls,
};
inline constexpr int ShapeCount = 11;

// The shape shown after `shape`: the last is followed by the first.
constexpr Shape NextShape(Shape shape) {
    return static_cast<Shape>((static_cast<int>(shape) + 1) % ShapeCount);
}

extern const std::array<const char*, ShapeCount> ShapeNames;
inline const char* ShapeName(Shape shape) {
    return ShapeNames[static_cast<int>(shape)];
}

// The shapes' constants.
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
    std::uint16_t GimbalCount;
    std::uint16_t FaceCount;
};

inline constexpr ShapeParamBlock ShapeParams = {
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
    .KnotCoil = FloatFromBits(0x3FE66666u),       // 1.8
    .KnotLoopAngle = FloatFromBits(0x41C90FDBu),  // 8 pi
    .KnotCoilAngle = FloatFromBits(0x42AFEDDFu),  // 28 pi
    .KnotScale = 20,
    .ArmHalfWidth = 45,
    .ArmHalfThickness = 30,
    .ArmLength = 185,
    .ArmWinding = FloatFromBits(0x4116CBE4u),  // 3 pi
    .CoreRadius = 230,
    .CrossHalfSide = 70,
    .PulseRadius = 230,
    .GimbalCount = 3,
    .FaceCount = 6,
};

// Shape `shape`'s place for one point, from its parameters and the scene fields pointIndex,
// pointCount and spinAngle, in doubles with the C library's sines and cosines; it changes no
// state.
Point3 PlaceShape(Shape shape, PointParam point);
