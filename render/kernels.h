#pragma once

#include <cstddef>
#include <cstdint>

// The block kernels that build frames from blocks of points. Three sets are compiled: Baseline
// runs on any x86-64 processor (SSE2), Avx2 and Avx512 where the processor has them. All give
// exactly the same frames.
enum class KernelSet { Baseline, Avx2, Avx512 };

inline constexpr KernelSet AllKernelSets[] = {KernelSet::Baseline, KernelSet::Avx2, KernelSet::Avx512};

inline const char* KernelSetName(KernelSet set) {
    return set == KernelSet::Avx512 ? "Avx512" : set == KernelSet::Avx2 ? "Avx2" : "Baseline";
}

bool KernelSetAvailable(KernelSet set);

// The set BuildFrame uses; at start the widest the processor has. Choosing one that is not
// available keeps the current choice.
KernelSet CurrentKernelSet();
void SelectKernelSet(KernelSet set);

// Sine and cosine of n arguments with |x| < 1.6e6, each within 1 ulp of the exact value.
void SinCosBlock(KernelSet set, const double* x, double* sines, double* cosines, std::size_t n);

// Sine and cosine of u[k] * AngleUnit, the angles a and b of the shapes, exactly as the C library
// gives them.
void ParameterSinCosBlock(KernelSet set, const std::int16_t* u, double* sines, double* cosines, std::size_t n);
