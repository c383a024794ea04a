// The tables of the C library's sines and cosines that the kernels read instead of computing
// them: for every value of the angles a and b, and of the angles that follow u alone.
#pragma once

#include <cstdint>

// Sine and cosine of k * AngleUnit for k = 0..32768: every value the angles a and b of the
// shapes take, up to sign. 512 KiB. Both tables start on a cache line, so that no entry is split
// across two.
struct ParameterSinCosEntry {
    double sine, cosine;
};
inline constexpr std::uint32_t ParameterTableLength = 32769;
alignas(64) extern ParameterSinCosEntry parameterTable[ParameterTableLength];

// The sines and cosines of UAngleShape's two angles for |u| = 0..32768. 1 MiB.
struct UAngleSinCosEntry {
    double sine0, cosine0, sine1, cosine1;
};
alignas(64) extern UAngleSinCosEntry uAngleTable[ParameterTableLength];

// Fill the tables, each the first time it is asked for.
void NeedParameterTable();
void NeedUAngleTable();
