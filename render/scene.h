// The renderer's process-wide records: the scene, the point set and frame buffer the launch
// provides, the shading, and the seeding of the point set.
#pragma once

#include <cstdint>

#include "render/shapes.h"

struct FloatPoint3 {
    float x, y, z;
};

struct SceneState {
    std::uint32_t frameCounter;  // frames built so far, wraps modulo 2^32
    std::uint32_t morphWeight;   // weight of toShape in this frame, 0..255; 0 means no morph
    float spinAngle;             // turn about the vertical axis, radians
    float tiltAngle;             // turn about the horizontal axis, radians
    std::int32_t pointIndex;     // index of the point being evaluated
    std::int32_t pointCount;     // number of points in the point set
    Shape fromShape;             // shape shown, or morphed from
    Shape toShape;               // shape morphed to, the one after fromShape
    FloatPoint3 fromPoint;       // fromShape's result for the current point during a morph
    std::uint32_t frameTicks;    // millisecond tick count of this frame, read as signed
};

// The single scene of the process, all zero at start.
extern SceneState scene;

// Renderer constants, exactly the single-precision encodings of the values they stand for.
inline constexpr float AngleUnit = FloatFromBits(0x38C9116Du);  // pi / 32767
inline constexpr float UnitScale = FloatFromBits(0x38000100u);  // 1 / 32767
inline constexpr float PhaseRate = FloatFromBits(0x3951B717u);  // 0.0002 rad per ms
inline constexpr float MorphStep = FloatFromBits(0x3B800000u);  // 1 / 256
inline constexpr int FrameSize = 480;
inline constexpr int FramePixels = FrameSize * FrameSize;

// Brightness per unit of depth and at depth 0. The preview sets them to 0.0 and 255 before the
// render thread starts, so that every preview point is white.
extern float ShadeScale;
extern std::int16_t ShadeBias;

// The point count setting, read at launch.
extern std::uint32_t NPoints;

// The most points the renderer is ever given: 4 MB of point set and a frame in tens of
// milliseconds. The saver takes a larger setting as this many.
inline constexpr std::uint32_t MaxPointCount = 1000000;

// Memory provided by the launch: room for NPoints entries, and FramePixels pixels of 0x00RRGGBB,
// rows bottom-up unless frameRows says otherwise, each frameStride pixels after the one before.
extern PointParam* pointSet;
extern std::uint32_t* frameBuffer;

// The order of the frame buffer's rows: bottom-up, as a bottom-up bitmap holds them, or top-down,
// as an image that runs from the top does, so that a front end can draw straight into one.
enum class FrameRows { BottomUp, TopDown };
extern FrameRows frameRows;

// Pixels from the start of one of the frame buffer's rows to the next: FrameSize, or more where a
// front end draws the frame straight into a wider picture, frameBuffer its first row's first pixel.
extern std::int32_t frameStride;

// Where the point (dx, dy) of the frame's centred coordinates, y upwards, lands in the frame
// buffer: the index is rowStep * dy + centre, centre being the pixel of (0, 0).
struct FramePlaces {
    std::int32_t rowStep, centre;
};
inline FramePlaces PlacesOf(FrameRows rows, std::int32_t stride = FrameSize) {
    constexpr std::int32_t Half = FrameSize / 2;
    return rows == FrameRows::BottomUp ? FramePlaces{stride, Half * stride + Half}
                                       : FramePlaces{-stride, (Half - 1) * stride + Half};
}

// Fills the point set with NPoints words of the seeding sequence and puts the shape schedule at
// its start. NPoints must be at least 1.
void SeedPoints();

// The word that the seeding sequence puts at entry k of the point set.
PointParam SeedWord(std::uint32_t k);
