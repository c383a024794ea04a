// The choice of kernel set: which ones the processor can run, the widest of them at start, and
// the table of their entry points, one per set.
#include <cstddef>

#include "render/kernel_table.h"
#include "render/kernels.h"
#include "render/sine_tables.h"

namespace {

#ifdef __wasm__
// In WebAssembly the Baseline set's SSE2 is carried by the 128-bit vectors of its SIMD; the wider
// sets have nothing to run on.
const KernelTable* const kernelTables[] = {&BaselineKernels, nullptr, nullptr};

bool Supported(KernelSet set) {
    return set == KernelSet::Baseline;
}
#else
const KernelTable* const kernelTables[] = {&BaselineKernels, &Avx2Kernels, &Avx512Kernels};

bool Supported(KernelSet set) {
    __builtin_cpu_init();
    switch (set) {
        case KernelSet::Baseline:
            return true;
        case KernelSet::Avx2:
            return __builtin_cpu_supports("avx2");
        case KernelSet::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    }
    return false;
}
#endif
static_assert(std::size(kernelTables) == std::size(AllKernelSets), "a table for every set");

KernelSet Widest() {
    if (Supported(KernelSet::Avx512)) return KernelSet::Avx512;
    if (Supported(KernelSet::Avx2)) return KernelSet::Avx2;
    return KernelSet::Baseline;
}

KernelSet chosenSet = Widest();

// The table of the set, or of Baseline when the processor lacks it.
const KernelTable& TableOf(KernelSet set) {
    return *kernelTables[static_cast<int>(Supported(set) ? set : KernelSet::Baseline)];
}

}  // namespace

const KernelTable* ChosenKernels() {
    return kernelTables[static_cast<int>(chosenSet)];
}

bool KernelSetAvailable(KernelSet set) {
    return Supported(set);
}

KernelSet CurrentKernelSet() {
    return chosenSet;
}

void SelectKernelSet(KernelSet set) {
    if (Supported(set)) chosenSet = set;
}

void SinCosBlock(KernelSet set, SinCosReach reach, const double* x, double* sines, double* cosines,
                 std::size_t n) {
    const KernelTable& t = TableOf(set);
    (reach == SinCosReach::Long ? t.longSinCos : t.shortSinCos)(x, sines, cosines, n);
}

void ParameterSinCosBlock(KernelSet set, const std::int16_t* u, double* sines, double* cosines,
                          std::size_t n) {
    NeedParameterTable();
    TableOf(set).parameterSinCos(u, sines, cosines, n);
}

void UAngleSinCosBlock(KernelSet set, const std::int16_t* u, double* sines0, double* cosines0,
                       double* sines1, double* cosines1, std::size_t n) {
    NeedUAngleTable();
    TableOf(set).uAngleSinCos(u, sines0, cosines0, sines1, cosines1, n);
}
