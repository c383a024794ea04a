#pragma once

#include <cstddef>

// The block kernels that build frames from blocks of points. Two sets are compiled: Baseline runs
// on any x86-64 processor (SSE2, two doubles a step) and Wide uses AVX2 (four a step) where the
// processor has it. Both give exactly the same frames.
enum class KernelSet { Baseline, Wide };

bool KernelSetAvailable(KernelSet set);

// The set BuildFrame uses; at start the widest the processor has. Choosing one that is not
// available keeps the current choice.
KernelSet CurrentKernelSet();
void SelectKernelSet(KernelSet set);

// Sine and cosine of n arguments with |x| < 1.6e6, each within 1 ulp of the exact value.
void SinCosBlock(KernelSet set, const double* x, double* sines, double* cosines, std::size_t n);
