// What the frame builder hands a kernel set for one frame, and the table of entry points that
// each kernel set's source (render/kernels_*.cpp) fills.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/scene.h"
#include "render/shape_formulas.h"

// Everything the block kernels need of one frame.
struct FrameJob {
    const PointParam* points;
    std::uint32_t* pixels;
    std::uint32_t count;
    double blend, keep;     // weight of the to shape and of the from shape
    double spin;            // spinAngle
    double cs, ss, ct, st;  // cosines and sines of spinAngle and tiltAngle
    double shadeScale, shadeBias;
    double rowStep, centre;     // where a point lands in the frame buffer (FramePlaces)
    const ShapeFrames* frames;  // every shape's per-frame values
    std::uint32_t* lit;         // where to list each point's pixel, or null
    FloatPoint3 lastFrom;       // the from point of the last point, during a morph
};

using FrameRunner = void (*)(FrameJob&);
using SinCosFn = void (*)(const double* x, double* sines, double* cosines, std::size_t n);
using ParameterSinCosFn = void (*)(const std::int16_t* u, double* sines, double* cosines,
                                   std::size_t n);
using UAngleSinCosFn = void (*)(const std::int16_t* u, double* sines0, double* cosines0,
                                double* sines1, double* cosines1, std::size_t n);

struct KernelTable {
    FrameRunner still[ShapeCount];  // by the shape shown
    FrameRunner morph[ShapeCount];  // by the shape morphed from, into the next one
    SinCosFn shortSinCos, longSinCos;
    ParameterSinCosFn parameterSinCos;
    UAngleSinCosFn uAngleSinCos;
};

extern const KernelTable BaselineKernels, Avx2Kernels, Avx512Kernels;

// The kernel set BuildFrame uses, or none in a build without kernels (render/kernel_sets.cpp,
// render/no_kernels.cpp).
const KernelTable* ChosenKernels();
