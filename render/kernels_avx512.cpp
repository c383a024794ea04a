// The Avx512 kernel set: eight points together in the 512-bit registers, the frame test in mask
// registers. Compiled with -mavx512f -mavx512dq (render/CMakeLists.txt), and run only where the
// processor has both.
#include <immintrin.h>

#include "render/block_loop.h"

namespace {

struct Avx512 : LaneTypes<8> {

    KERNEL D Select(Mask mask, D a, D b) { return mask ? a : b; }

    // The masked forms, with every lane on, leave no lane undefined.
    KERNEL D Sqrt(D x) { return _mm512_mask_sqrt_pd(x, 0xFF, x); }

    template <int Predicate>
    KERNEL Mask Compare(D a, D b) {
        return (Mask)_mm512_movm_epi64(_mm512_cmp_pd_mask(a, b, Predicate));
    }
    KERNEL Mask AtLeast(D a, D b) { return Compare<_CMP_GE_OQ>(a, b); }
    KERNEL Mask AtMost(D a, D b) { return Compare<_CMP_LE_OQ>(a, b); }
    KERNEL Mask Equal(D a, D b) { return Compare<_CMP_EQ_OQ>(a, b); }

    template <class Entry>
    KERNEL void Pairs(Entry entry, D& s, D& c) {
        const auto pair = [&](std::uint32_t k) __attribute__((always_inline)) {
            return _mm_loadu_pd(entry(k));
        };
        // Joined and unpacked by the compiler's own shuffles, which leave no lane undefined.
        const __m512d even =
            __builtin_shufflevector(_mm256_set_m128d(pair(2), pair(0)),
                                    _mm256_set_m128d(pair(6), pair(4)), 0, 1, 2, 3, 4, 5, 6, 7);
        const __m512d odd =
            __builtin_shufflevector(_mm256_set_m128d(pair(3), pair(1)),
                                    _mm256_set_m128d(pair(7), pair(5)), 0, 1, 2, 3, 4, 5, 6, 7);
        s = __builtin_shufflevector(even, odd, 0, 8, 2, 10, 4, 12, 6, 14);
        c = __builtin_shufflevector(even, odd, 1, 9, 3, 11, 5, 13, 7, 15);
    }

    // The tests and their conjunction stay in mask registers, which zero the lanes not kept.
    KERNEL void Keep(D dx, D dy, D level, D& at, D& shade) {
        const __m512d lo = _mm512_set1_pd(-(FrameSize / 2.0)),
                      hi = _mm512_set1_pd(FrameSize / 2.0 - 1);
        const __m512d size = _mm512_abs_pd(level);
        const __mmask8 keep =
            _mm512_cmp_pd_mask(dx, lo, _CMP_GE_OQ) & _mm512_cmp_pd_mask(dx, hi, _CMP_LE_OQ) &
            _mm512_cmp_pd_mask(dy, lo, _CMP_GE_OQ) & _mm512_cmp_pd_mask(dy, hi, _CMP_LE_OQ) &
            _mm512_cmp_pd_mask(size, _mm512_set1_pd(LaneMath<Avx512>::MaxLevel), _CMP_LE_OQ);
        at = _mm512_maskz_mov_pd(keep, at);
        shade = _mm512_maskz_mov_pd(keep, shade);
    }
};

}  // namespace

constinit const KernelTable Avx512Kernels = BlockLoop<Avx512>::table;
