// The kernel sets that build frames from blocks of points, and their vector sines for the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Three sets are compiled on x86: Baseline runs on any x86-64 processor (SSE2), Avx2 and Avx512
// where the processor has them. All give exactly the same frames. In WebAssembly with SIMD only
// Baseline is there. A build without kernels (PELLINSCR_KERNELS off, and on any other processor)
// has none available, and the sines below are not in it.
enum class KernelSet { Baseline, Avx2, Avx512 };

inline constexpr KernelSet AllKernelSets[] = {KernelSet::Baseline, KernelSet::Avx2,
                                              KernelSet::Avx512};

inline const char* KernelSetName(KernelSet set) {
    return set == KernelSet::Avx512 ? "Avx512" : set == KernelSet::Avx2 ? "Avx2" : "Baseline";
}

bool KernelSetAvailable(KernelSet set);

// The set BuildFrame uses; at start the widest the processor has. Choosing one that is not
// available keeps the current choice.
KernelSet CurrentKernelSet();
void SelectKernelSet(KernelSet set);

// Sine and cosine of n arguments. With the long range reduction, for |x| < 1.6e6, each is within
// 1 ulp of the exact value. The short one, for |x| < 128, is as good except within about 1e-6 of
// a nonzero multiple of pi/2, where its error is about 1e-22 absolute; the frame builder uses it
// only for angles that follow one point parameter, whose 65536 values are all within 1 ulp.
enum class SinCosReach { Short, Long };
void SinCosBlock(KernelSet set, SinCosReach reach, const double* x, double* sines, double* cosines,
                 std::size_t n);

// Sine and cosine of u[k] * AngleUnit, the angles a and b of the shapes, exactly as the C library
// gives them.
void ParameterSinCosBlock(KernelSet set, const std::int16_t* u, double* sines, double* cosines,
                          std::size_t n);

// Sines and cosines of UAngleShape's two angles (TorusKnot's coil and loop) for u[k], exactly as
// the C library gives them.
void UAngleSinCosBlock(KernelSet set, const std::int16_t* u, double* sines0, double* cosines0,
                       double* sines1, double* cosines1, std::size_t n);
