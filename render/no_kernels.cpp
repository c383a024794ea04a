// The kernel choice of a build without kernels (PELLINSCR_KERNELS off): none is available, and
// BuildFrame takes every point through the scalar path.
#include "render/kernel_table.h"
#include "render/kernels.h"

const KernelTable* ChosenKernels() {
    return nullptr;
}

bool KernelSetAvailable(KernelSet) {
    return false;
}

KernelSet CurrentKernelSet() {
    return KernelSet::Baseline;
}

void SelectKernelSet(KernelSet) {}
