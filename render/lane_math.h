// The kernels' arithmetic over lane vectors, for one kernel set: spreading and loading, rounding,
// sines and cosines (computed, or from the tables of the C library's values), and the number kit
// through which the shapes' formulas run on W points at once. Each kernel set's source
// (render/kernels_*.cpp) instantiates it with its instruction set's primitives, Isa:
//   Isa::W                    lanes per vector, a multiple of 4 up to MaxLanes
//   Isa::D, Mask, Int, UInt, Flt    W doubles, 64-bit masks, 32-bit integers and floats, as
//                                   LaneTypes<W> gives them
//   Isa::Select(m, a, b)      a where the mask is all ones, b where it is zero
//   Isa::Sqrt                 the instruction set's square root
//   Isa::AtLeast, AtMost, Equal    comparisons to masks, false where either side is NaN
//   Isa::Pairs(entry, s, c)   W pairs (sine, cosine), entry(k) the 16 bytes of lane k, unpacked
//   Isa::Keep(dx, dy, level, at, shade)   at and shade left where dx and dy are inside the
//                                          frame and |level| <= MaxLevel, all bits zero elsewhere
// Everything here is a member of a class template over Isa, so that no function compiled for one
// instruction set can stand in for another's at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/shape_formulas.h"
#include "render/sine_tables.h"

#define KERNEL static inline __attribute__((always_inline))

// The lane types of an instruction set whose vectors carry Lanes points, which each kernel set's
// Isa takes on: doubles, 64-bit masks, and 32-bit integers and floats.
template <std::uint32_t Lanes>
struct LaneTypes {
    static constexpr std::uint32_t W = Lanes;
    typedef double D __attribute__((vector_size(8 * Lanes)));
    typedef std::int64_t Mask __attribute__((vector_size(8 * Lanes)));
    typedef std::int32_t Int __attribute__((vector_size(4 * Lanes)));
    typedef std::uint32_t UInt __attribute__((vector_size(4 * Lanes)));
    typedef float Flt __attribute__((vector_size(4 * Lanes)));
};

template <class Isa>
struct LaneMath {
    static constexpr std::uint32_t W = Isa::W;
    using D = typename Isa::D;
    using Mask = typename Isa::Mask;
    using Int = typename Isa::Int;
    static_assert(W % 4 == 0 && W <= MaxLanes, "lanes line up with the index patterns");

    KERNEL D Splat(double x) { return x - D{}; }

    // The largest brightness, before rounding, that rounds to a 32-bit number: below 2^31 - 0.5.
    static constexpr double MaxLevel = 2147483647.5 - 0x1p-22;

    // Isa::Keep by comparisons and masks, for the sets without mask registers.
    KERNEL void KeepByMasks(D dx, D dy, D level, D& at, D& shade) {
        const D lo = Splat(-(FrameSize / 2.0)), hi = Splat(FrameSize / 2.0 - 1);
        const D size = (D)((Mask)level & ~(Mask)Splat(-0.0));
        const Mask keep = Isa::AtLeast(dx, lo) & Isa::AtMost(dx, hi) & Isa::AtLeast(dy, lo) &
                          Isa::AtMost(dy, hi) & Isa::AtMost(size, Splat(MaxLevel));
        at = (D)((Mask)at & keep);
        shade = (D)((Mask)shade & keep);
    }

    KERNEL D Load(const double* p) {
        D v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    KERNEL Mask LoadMask(const std::int64_t* p) {
        Mask v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    // Sine and cosine together: for |x| < 2^20 * pi/2 when Long, for |x| < 128 otherwise.
    //
    // Reduction: n is the nearest integer to x / (pi/2), taken from the low bits of a sum with
    // 1.5 * 2^52; r = x - n * pi/2 is formed against pi/2 split in pieces of 33 bits, so that n
    // times a piece is exact for |n| < 2^20, and kept as a head and a tail (y0 + y1). The long
    // reduction takes three pieces, good to about 118 bits; the short one two, good to about 80
    // bits for the small n it serves, which is enough except where r comes within about 1e-6 of
    // 0. The two polynomials on |r| <= pi/4 take the tail into account; the quadrant n mod 4 then
    // swaps sine and cosine and sets their signs.
    // N vectors at a time, stage by stage, so that the processor finds the independent work of the
    // other vectors next to each long chain of dependent operations.
    template <bool Long, int N = 1>
    KERNEL void SinCos(const D* x, D* sine, D* cosine) {
        constexpr double InvPio2 = 6.36619772367581382433e-01;
        constexpr double Pio2Hi = 1.57079632673412561417e+00;       // first 33 bits of pi/2
        constexpr double Pio2HiTail = 6.07710050650619224932e-11;   // pi/2 - Pio2Hi
        constexpr double Pio2Mid = 6.07710050630396597660e-11;      // next 33 bits
        constexpr double Pio2MidTail = 2.02226624879595063154e-21;  // pi/2 - (Pio2Hi + Pio2Mid)

        const D magic = Splat(0x1.8p52);
        D y0[N], y1[N];
        Mask quadrant[N];
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) {
            const D t = x[j] * InvPio2 + magic;
            const D n = t - magic;
            quadrant[j] = (Mask)t;

            const D r = x[j] - n * Pio2Hi;  // exact
            if constexpr (Long) {
                const D w = n * Pio2Mid;
                const D r2 = r - w;
                const D w2 = n * Pio2MidTail - ((r - r2) - w);
                y0[j] = r2 - w2;
                y1[j] = (r2 - y0[j]) - w2;
            } else {
                const D w = n * Pio2HiTail;
                y0[j] = r - w;
                y1[j] = (r - y0[j]) - w;
            }
        }

        constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                         S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                         S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
        constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                         C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                         C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;

        D z[N], sr[N];
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) {
            z[j] = y0[j] * y0[j];
            const D v = z[j] * y0[j];
            const D ps = S2 + z[j] * (S3 + z[j] * (S4 + z[j] * (S5 + z[j] * S6)));
            sr[j] = y0[j] - ((z[j] * (0.5 * y1[j] - v * ps) - y1[j]) - v * S1);
        }

        D cr[N];
        const D one = Splat(1.0);
#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) {
            const D zz = z[j] * z[j];
            const D pc =
                z[j] * (C1 + z[j] * (C2 + z[j] * C3)) + zz * zz * (C4 + z[j] * (C5 + z[j] * C6));
            const D hz = 0.5 * z[j];
            const D wc = one - hz;
            cr[j] = wc + (((one - wc) - hz) + (z[j] * pc - y0[j] * y1[j]));
        }

#pragma GCC unroll 4
        for (int j = 0; j < N; ++j) {
            const Mask odd = -(quadrant[j] & 1);
            const D s = Isa::Select(odd, cr[j], sr[j]);
            const D c = Isa::Select(odd, sr[j], cr[j]);
            sine[j] = (D)((Mask)s ^ ((quadrant[j] & 2) << 62));
            cosine[j] = (D)((Mask)c ^ (((quadrant[j] + 1) & 2) << 62));
        }
    }

    template <bool Long>
    static void SinCosBlock(const double* x, double* sines, double* cosines, std::size_t n) {
        for (std::size_t k = 0; k < n; k += W) {
            const std::size_t m = n - k < W ? n - k : W;
            D in = {}, s, c;
            if (m == W)
                std::memcpy(&in, x + k, sizeof in);
            else
                for (std::size_t lane = 0; lane < m; ++lane) in[lane] = x[k + lane];
            SinCos<Long>(&in, &s, &c);
            if (m == W) {
                std::memcpy(sines + k, &s, sizeof s);
                std::memcpy(cosines + k, &c, sizeof c);
            } else {
                for (std::size_t lane = 0; lane < m; ++lane)
                    sines[k + lane] = s[lane], cosines[k + lane] = c[lane];
            }
        }
    }

    // Sine and cosine of a = u * AngleUnit (or b from v) for integer-valued u, from the table of
    // the C library's values: sin is odd and cos even, so the entry for |u| serves both signs.
    KERNEL void ParameterSinCosOne(double u, double& sine, double& cosine) {
        const ParameterSinCosEntry& entry =
            parameterTable[static_cast<std::uint32_t>(u < 0 ? -u : u)];
        sine = u < 0 ? -entry.sine : entry.sine;
        cosine = entry.cosine;
    }

    // The table's rows for W parameters: |u| as 32-bit integers, taken from the point words in
    // integer registers, where a conversion from the doubles would cost two vector instructions
    // and reading its lanes one more each.
    KERNEL Int Magnitudes(Int u) {
        const Int sign = u >> 31;
        return (u ^ sign) - sign;
    }

    // Sines and cosines of a = u * AngleUnit (or b from v) for W integer-valued u, whose
    // magnitudes lie at `rows` in memory: read back one by one as addresses, they cost no vector
    // work. When OddLanes, only the lanes of odd index get theirs; each even lane takes the entry
    // of the lane after it, which the compiler loads once for both.
    template <bool OddLanes = false>
    KERNEL void ParameterSinCos(D u, const std::int32_t* rows, D& sine, D& cosine) {
        const Mask signBit = (Mask)Splat(-0.0);
        // Each lane's sine and cosine lie side by side in the table: one 16-byte load per lane,
        // and the pairs of two lanes unpacked into their sines and their cosines. Gathers would
        // load every value on its own, and cost more.
        const auto entry = [&](std::uint32_t k) __attribute__((always_inline)) {
            return &parameterTable[rows[OddLanes ? k | 1u : k]].sine;
        };
        D s, c;
        Isa::Pairs(entry, s, c);
        sine = (D)((Mask)s ^ ((Mask)u & signBit));
        cosine = c;
    }

    // W parameters from n values at u (zeros past the end), as doubles and as table rows.
    KERNEL void LoadParameters(const std::int16_t* u, std::size_t n, D& values,
                               std::int32_t* rows) {
        Int in = {};
        for (std::size_t lane = 0; lane < n && lane < W; ++lane) in[lane] = u[lane];
        values = __builtin_convertvector(in, D);
        const Int at = Magnitudes(in);
        std::memcpy(rows, &at, sizeof at);
    }

    static void ParameterSinCosBlock(const std::int16_t* u, double* sines, double* cosines,
                                     std::size_t n) {
        for (std::size_t k = 0; k < n; k += W) {
            D in, s, c;
            std::int32_t rows[W];
            const std::size_t m = n - k < W ? n - k : W;
            LoadParameters(u + k, m, in, rows);
            ParameterSinCos(in, rows, s, c);
            for (std::size_t lane = 0; lane < m; ++lane)
                sines[k + lane] = s[lane], cosines[k + lane] = c[lane];
        }
    }

    // The sines and cosines of the angles that follow u alone for integer-valued u, from their
    // table: one 32-byte load per lane, and each four lanes' entries transposed into four vectors.
    KERNEL void UAngleSinCos(D u, const std::int32_t* rows, D* sines, D* cosines) {
        typedef double Quad __attribute__((vector_size(32)));
        const Mask signBit = (Mask)Splat(-0.0);
        for (std::uint32_t k = 0; k < W; k += 4) {
            Quad e[4];
            for (std::uint32_t m = 0; m < 4; ++m)
                std::memcpy(&e[m], &uAngleTable[rows[k + m]], sizeof e[m]);
            const Quad sines01 = __builtin_shufflevector(e[0], e[1], 0, 4, 2, 6);
            const Quad cosines01 = __builtin_shufflevector(e[0], e[1], 1, 5, 3, 7);
            const Quad sines23 = __builtin_shufflevector(e[2], e[3], 0, 4, 2, 6);
            const Quad cosines23 = __builtin_shufflevector(e[2], e[3], 1, 5, 3, 7);
            const Quad s0 = __builtin_shufflevector(sines01, sines23, 0, 1, 4, 5);
            const Quad s1 = __builtin_shufflevector(sines01, sines23, 2, 3, 6, 7);
            const Quad c0 = __builtin_shufflevector(cosines01, cosines23, 0, 1, 4, 5);
            const Quad c1 = __builtin_shufflevector(cosines01, cosines23, 2, 3, 6, 7);
            std::memcpy(reinterpret_cast<char*>(&sines[0]) + 8 * k, &s0, sizeof s0);
            std::memcpy(reinterpret_cast<char*>(&sines[1]) + 8 * k, &s1, sizeof s1);
            std::memcpy(reinterpret_cast<char*>(&cosines[0]) + 8 * k, &c0, sizeof c0);
            std::memcpy(reinterpret_cast<char*>(&cosines[1]) + 8 * k, &c1, sizeof c1);
        }
        // The angles are odd in u, like their sines.
        sines[0] = (D)((Mask)sines[0] ^ ((Mask)u & signBit));
        sines[1] = (D)((Mask)sines[1] ^ ((Mask)u & signBit));
    }

    static void UAngleSinCosBlock(const std::int16_t* u, double* sines0, double* cosines0,
                                  double* sines1, double* cosines1, std::size_t n) {
        for (std::size_t k = 0; k < n; k += W) {
            D in, s[2], c[2];
            std::int32_t rows[W];
            const std::size_t m = n - k < W ? n - k : W;
            LoadParameters(u + k, m, in, rows);
            UAngleSinCos(in, rows, s, c);
            for (std::size_t lane = 0; lane < m; ++lane) {
                sines0[k + lane] = s[0][lane], cosines0[k + lane] = c[0][lane];
                sines1[k + lane] = s[1][lane], cosines1[k + lane] = c[1][lane];
            }
        }
    }

    // The number kit of W points, the first at an index that is a multiple of W: lane k has
    // j mod 4 = k mod 4, and lane 0 alone can have j mod 64 = 0.
    struct Kit {
        using Num = D;
        using Mask = typename Isa::Mask;
        KERNEL D Splat(double x) { return LaneMath::Splat(x); }
        KERNEL D Select(Mask m, D a, D b) { return Isa::Select(m, a, b); }
        KERNEL D Sqrt(D x) { return Isa::Sqrt(x); }
        KERNEL Mask Equal(D a, D b) { return Isa::Equal(a, b); }
        // A vector's first j is a multiple of W, so a period that divides W starts every vector
        // at the table's first entry.
        template <std::uint32_t Period>
        KERNEL std::uint32_t At(std::uint32_t j) {
            return W % Period == 0 ? 0 : j % Period;
        }
        template <std::uint32_t Period>
        KERNEL D Take(const IndexTable<double, Period>& t, std::uint32_t j) {
            return Load(t.at + At<Period>(j));
        }
        template <std::uint32_t Period>
        KERNEL Mask TakeMask(const IndexTable<std::int64_t, Period>& t, std::uint32_t j) {
            return LoadMask(t.at + At<Period>(j));
        }
        KERNEL bool Leads(const PointInput<Kit>& in, std::uint32_t n) { return in.j % n == 0; }
        // Lane 0's sines and cosines come one by one and are spread to every lane, since writing
        // one lane of a vector in memory and reading it back whole would stall the load.
        KERNEL PointInput<Kit> Lead(const PointInput<Kit>& in) {
            double sa, ca, sb, cb;
            ParameterSinCosOne(in.u[0], sa, ca);
            ParameterSinCosOne(in.v[0], sb, cb);
            PointInput<Kit> lead = in;
            lead.sa = Splat(sa), lead.ca = Splat(ca), lead.sb = Splat(sb), lead.cb = Splat(cb);
            return lead;
        }
        KERNEL Mask LeadMask() { return LoadMask(firstLane.at); }
    };
    static constexpr auto firstLane = MaskBy<W>([](std::uint32_t k) { return k == 0; });
};
