// The Avx2 kernel set: four points together in the 256-bit registers. Compiled with -mavx2
// (render/CMakeLists.txt), and run only where the processor has AVX2.
#include <immintrin.h>

#include "render/block_loop.h"

namespace {

struct Avx2 : LaneTypes<4> {

    // The blend reads each lane's sign bit alone, so a mask from a table goes in as it is. Written
    // out, since the compiler turns the blend's intrinsic into a vector conditional and then
    // compares the mask with zero first.
    KERNEL D Select(Mask mask, D a, D b) {
        __m256d r;
        asm("vblendvpd %3, %2, %1, %0" : "=x"(r) : "x"((__m256d)b), "xm"((__m256d)a),
            "x"((__m256d)mask));
        return (D)r;
    }

    KERNEL D Sqrt(D x) { return _mm256_sqrt_pd(x); }

    KERNEL Mask AtLeast(D a, D b) { return (Mask)_mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    KERNEL Mask AtMost(D a, D b) { return (Mask)_mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    KERNEL Mask Equal(D a, D b) { return (Mask)_mm256_cmp_pd(a, b, _CMP_EQ_OQ); }

    template <class Entry>
    KERNEL void Pairs(Entry entry, D& s, D& c) {
        const __m256d even = _mm256_set_m128d(_mm_loadu_pd(entry(2)), _mm_loadu_pd(entry(0)));
        const __m256d odd = _mm256_set_m128d(_mm_loadu_pd(entry(3)), _mm_loadu_pd(entry(1)));
        s = _mm256_unpacklo_pd(even, odd);
        c = _mm256_unpackhi_pd(even, odd);
    }

    KERNEL void Keep(D dx, D dy, D level, D& at, D& shade) {
        LaneMath<Avx2>::KeepByMasks(dx, dy, level, at, shade);
    }
};

}  // namespace

constinit const KernelTable Avx2Kernels = BlockLoop<Avx2>::table;
