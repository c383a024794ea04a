// The Baseline kernel set: SSE2, which every x86-64 processor has, carrying four points together
// in pairs of registers. Compiled with the project's flags alone.
// The kernels pass vectors of four doubles between always-inlined functions only, so the ABI
// that such vectors would have in calls without AVX never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <emmintrin.h>

#include "render/block_loop.h"

namespace {

struct Sse2 : LaneTypes<4> {

    // SSE2 has no blend, and the compiler's lowering of the conditional for vectors wider than
    // its registers goes lane by lane with branches, so the bits are combined directly.
    KERNEL D Select(Mask mask, D a, D b) { return (D)(((Mask)a & mask) | ((Mask)b & ~mask)); }

    KERNEL D Sqrt(D x) {
        D r;
        for (std::size_t at = 0; at < sizeof r; at += sizeof(__m128d)) {
            __m128d c;
            std::memcpy(&c, reinterpret_cast<const char*>(&x) + at, sizeof c);
            c = _mm_sqrt_pd(c);
            std::memcpy(reinterpret_cast<char*>(&r) + at, &c, sizeof c);
        }
        return r;
    }

    // Register by register: the compiler's generic lowering of wider-than-register vector
    // compares goes one lane at a time.
    template <class Compare>
    KERNEL Mask ByRegister(D a, D b, Compare compare) {
        Mask r;
        for (std::size_t at = 0; at < sizeof r; at += sizeof(__m128d)) {
            __m128d x, y;
            std::memcpy(&x, reinterpret_cast<const char*>(&a) + at, sizeof x);
            std::memcpy(&y, reinterpret_cast<const char*>(&b) + at, sizeof y);
            const __m128d m = compare(x, y);
            std::memcpy(reinterpret_cast<char*>(&r) + at, &m, sizeof m);
        }
        return r;
    }
    KERNEL Mask AtLeast(D a, D b) {
        return ByRegister(a, b, [](__m128d x, __m128d y) { return _mm_cmpge_pd(x, y); });
    }
    KERNEL Mask AtMost(D a, D b) {
        return ByRegister(a, b, [](__m128d x, __m128d y) { return _mm_cmple_pd(x, y); });
    }
    KERNEL Mask Equal(D a, D b) {
        return ByRegister(a, b, [](__m128d x, __m128d y) { return _mm_cmpeq_pd(x, y); });
    }

    template <class Entry>
    KERNEL void Pairs(Entry entry, D& s, D& c) {
        for (std::uint32_t k = 0; k < W; k += 2) {
            const __m128d even = _mm_loadu_pd(entry(k)), odd = _mm_loadu_pd(entry(k + 1));
            const __m128d cs = _mm_unpacklo_pd(even, odd), cc = _mm_unpackhi_pd(even, odd);
            std::memcpy(reinterpret_cast<char*>(&s) + 8 * k, &cs, sizeof cs);
            std::memcpy(reinterpret_cast<char*>(&c) + 8 * k, &cc, sizeof cc);
        }
    }

    KERNEL void Keep(D dx, D dy, D level, D& at, D& shade) {
        LaneMath<Sse2>::KeepByMasks(dx, dy, level, at, shade);
    }
};

}  // namespace

constinit const KernelTable BaselineKernels = BlockLoop<Sse2>::table;
