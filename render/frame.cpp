// The road of one frame: the schedule moves on (render/schedule.cpp), the shapes prepare their
// per-frame values, and the points go through the chosen kernel set's block loop
// (render/block_loop.h), or one by one through the scalar formulas and PlotPoint.
#include "render/frame.h"

#include <cmath>
#include <cstring>

#include "render/kernel_table.h"
#include "render/reference.h"
#include "render/shape_formulas.h"

namespace {

// The pixels lit since the last clear, when all of them are listed: listedFrame is then the
// frame buffer they belong to, else null.
std::uint32_t litPixels[ListedPointLimit];
std::int32_t litCount = 0;
const std::uint32_t* listedFrame = nullptr;

bool PixelsListed() {
    return listedFrame != nullptr && listedFrame == frameBuffer;
}

// Every point through its shape's scalar formula and PlotPoint, one at a time.
void BuildPointsOneByOne() {
    const double spin = scene.spinAngle;
    ShapeFrames shapeFrames;
    PrepareShapeFrames(shapeFrames, spin);
    scene.pointIndex = 0;
    for (std::int32_t k = 0; k < scene.pointCount; ++k) {
        const PointParam point = pointSet[k];
        Point3 r = PlaceScalar(scene.fromShape, point, k, scene.pointCount, spin, shapeFrames);
        if (scene.morphWeight != 0) {
            scene.fromPoint = {static_cast<float>(r.x), static_cast<float>(r.y),
                               static_cast<float>(r.z)};
            const Point3 to =
                PlaceScalar(scene.toShape, point, k, scene.pointCount, spin, shapeFrames);
            r = BlendPoints(to.x, to.y, to.z);
        }
        PlotPoint(r.x, r.y, r.z);
        ++scene.pointIndex;
    }
}

// The frame's points through the block loop of the chosen kernel set, when there is one.
bool BuildPointsInBlocks() {
    const KernelTable* kernels = ChosenKernels();
    if (kernels == nullptr || scene.pointCount <= 0) return false;
    const bool morph = scene.morphWeight != 0;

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
    const FramePlaces places = PlacesOf(frameRows, frameStride);
    job.rowStep = places.rowStep;
    job.centre = places.centre;
    // The shapes' per-frame values, on the stack with the job, as a render loop's frame leaves it.
    ShapeFrames shapeFrames;
    PrepareShapeFrames(shapeFrames, job.spin);
    job.frames = &shapeFrames;
    job.lit = litPixelCursor;

    const int from = static_cast<int>(scene.fromShape);
    (morph ? kernels->morph : kernels->still)[from](job);

    scene.pointIndex = scene.pointCount;
    if (morph) scene.fromPoint = job.lastFrom;
    if (litPixelCursor != nullptr) litPixelCursor += job.count;
    return true;
}

}  // namespace

void BuildFrame() {
    AdvanceFrame();
    const bool list = PixelsListed() && scene.pointCount <= ListedPointLimit - litCount;
    if (!list) listedFrame = nullptr;
    litPixelCursor = list ? litPixels + litCount : nullptr;
    if (!BuildPointsInBlocks()) BuildPointsOneByOne();
    if (list) litCount = static_cast<std::int32_t>(litPixelCursor - litPixels);
    litPixelCursor = nullptr;
}

void ReferenceBuildFrame() {
    AdvanceFrame();
    listedFrame = nullptr;
    BuildPointsOneByOne();
}

void ClearFrame() {
    if (PixelsListed()) {
        for (std::int32_t k = 0; k < litCount; ++k) frameBuffer[litPixels[k]] = 0;
    } else if (frameStride == FrameSize) {
        std::memset(frameBuffer, 0, FramePixels * sizeof *frameBuffer);
        listedFrame = frameBuffer;
    } else {
        for (std::int32_t row = 0; row < FrameSize; ++row)
            std::memset(frameBuffer + row * frameStride, 0, FrameSize * sizeof *frameBuffer);
        listedFrame = frameBuffer;
    }
    litCount = 0;
}

void TakeClearedFrame() {
    listedFrame = frameBuffer;
    litCount = 0;
}

void ForgetLitPixels() {
    listedFrame = nullptr;
}

const std::uint32_t* ListedPixels(std::int32_t& count) {
    const bool listed = PixelsListed();
    count = listed ? litCount : 0;
    return listed ? litPixels : nullptr;
}
