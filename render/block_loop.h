// The block loop of one kernel set: a frame's points taken 64 at a time through the passes that
// load their parameters, take the sines they need, run the shapes' formulas on W points at once,
// blend a morph, turn, project and shade them, and plot their pixels. Instantiated by each kernel
// set's source with its instruction set's primitives (see render/lane_math.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "render/kernel_table.h"
#include "render/lane_math.h"

template <class Isa>
struct BlockLoop {
    using M = LaneMath<Isa>;
    using K = typename M::Kit;
    using D = typename Isa::D;
    using Mask = typename Isa::Mask;
    using Int = typename Isa::Int;
    using UInt = typename Isa::UInt;
    using Flt = typename Isa::Flt;
    static constexpr std::uint32_t W = Isa::W;

    // The frame's values that meet whole vectors, each spread over the lanes once per frame:
    // built from a double at each use, SSE2 code would write the lanes to memory one by one and
    // read them back whole, which stalls the load.
    struct FrameSplats {
        D cs, ss, ct, st;  // cosines and sines of spinAngle and tiltAngle
        D shadeScale, shadeBias;
        D blend, keep;  // weight of the to shape and of the from shape
        D spin;         // spinAngle
        D rowStep, centre;
    };

    KERNEL FrameSplats SplatsOf(const FrameJob& job) {
        return {M::Splat(job.cs),      M::Splat(job.ss),         M::Splat(job.ct),
                M::Splat(job.st),      M::Splat(job.shadeScale), M::Splat(job.shadeBias),
                M::Splat(job.blend),   M::Splat(job.keep),       M::Splat(job.spin),
                M::Splat(job.rowStep), M::Splat(job.centre)};
    }

    // Turns, projects and shades W points into where they land and the brightness they bring, with
    // the same operations as PlotPoint. Adding 1.5 * 2^52 to a value below 2^51 rounds it to an
    // integer, halves to even, and leaves that integer in the low 32 bits of the sum's encoding,
    // so the pixel's index and the brightness are read from there without a conversion: each lane
    // of `where` holds the index in its low 32 bits, each lane of `what` the brightness in its low
    // byte. A point outside the frame, or whose brightness is no 32-bit number (which the scalar
    // path's conversion would turn into 0x80000000, of low byte 0), gets all bits zero: pixel 0
    // and brightness 0, which changes nothing.
    KERNEL void Place(const FrameSplats& f, D x, D y, D z, std::uint64_t* where,
                      std::uint64_t* what) {
        const D x1 = x * f.cs - z * f.ss;
        const D z1 = z * f.cs + x * f.ss;
        const D y2 = y * f.ct + z1 * f.st;
        const D z2 = z1 * f.ct - y * f.st;

        const D magic = M::Splat(0x1.8p52);
        const D rx = x1 + magic, ry = y2 + magic;
        const D dx = rx - magic, dy = ry - magic;
        // Every term an integer below 2^51 in the constant's range, so the sum is exact.
        D at = dy * f.rowStep + (rx + f.centre);
        const D level = z2 * f.shadeScale + f.shadeBias;
        D shade = level + magic;
        Isa::Keep(dx, dy, level, at, shade);

        std::memcpy(where, &at, sizeof at);
        std::memcpy(what, &shade, sizeof shade);
    }

    // Points are taken BlockPoints at a time, through one pass for each sine and cosine they need,
    // a pass that assembles, blends and places them, and the plotting of their pixels. Each pass
    // is a short loop over independent vectors, which the processor overlaps; one long loop body
    // with every sine and cosine of a point in a row would leave it waiting on one long chain of
    // operations after another. 64 is a multiple of W and divides 65536, so the index patterns
    // line up with the blocks.
    static constexpr std::uint32_t BlockPoints = 64;
    static constexpr std::uint32_t BlockVectors = BlockPoints / W;

    // The block's working values, lane by lane. One render thread builds frames, so one block
    // serves.
    struct Block {
        D u[BlockVectors], v[BlockVectors], p[BlockVectors];
        D sa[BlockVectors], ca[BlockVectors], sb[BlockVectors], cb[BlockVectors];
        D uSine[2][BlockVectors], uCosine[2][BlockVectors];
        D fromSin[BlockVectors], fromCos[BlockVectors], fromKept[BlockVectors];
        D toSin[BlockVectors], toCos[BlockVectors], toKept[BlockVectors];
        std::int32_t uRows[BlockPoints], vRows[BlockPoints];  // |u| and |v|, the tables' rows
        std::uint64_t where[BlockPoints];
        std::uint64_t what[BlockPoints];
    };
    static inline Block block;

    KERNEL PointInput<K> InputOf(const Block& bk, std::uint32_t k, std::uint32_t i0, D spin) {
        PointInput<K> in;
        in.u = bk.u[k];
        in.v = bk.v[k];
        in.U = bk.u[k] * static_cast<double>(UnitScale);
        in.V = bk.v[k] * static_cast<double>(UnitScale);
        in.sa = bk.sa[k];
        in.ca = bk.ca[k];
        in.sb = bk.sb[k];
        in.cb = bk.cb[k];
        for (int m = 0; m < 2; ++m) in.uSine[m] = bk.uSine[m][k], in.uCosine[m] = bk.uCosine[m][k];
        in.p = bk.p[k];
        in.spin = spin;
        in.j = i0 & 0xFFFFu;
        return in;
    }

    // The own angles' sines and cosines are taken four vectors at a time. A block's last vectors
    // may fall short of a group: the ones after them then work on values left from an earlier
    // block, or the zeros the block starts with, and their results are never read.
    static constexpr std::uint32_t Group = 4;
    static_assert(BlockVectors % Group == 0, "groups fill a whole block");

    template <class S>
    KERNEL void TakeOwnSines(Block& bk, std::uint32_t vectors, std::uint32_t first, D spin,
                             D* sines, D* cosines, D* kept) {
        if constexpr (S::OwnReach != Reach::None) {
            for (std::uint32_t k = 0; k < vectors; k += Group) {
                D angle[Group], unused[Group];
                for (std::uint32_t j = 0; j < Group; ++j) {
                    const OwnAngle<K> own = S::Own(InputOf(bk, k + j, first + (k + j) * W, spin));
                    angle[j] = own.angle;
                    if constexpr (S::OwnKept) kept[k + j] = own.kept;
                }
                M::template SinCos<S::OwnReach == Reach::Long, Group>(
                    angle, sines + k, S::OwnCosine ? cosines + k : unused);
            }
        }
    }

    template <class S>
    KERNEL const typename S::Frame& FrameOf(const FrameJob& job) {
        return *static_cast<const typename S::Frame*>(job.frames->of[static_cast<int>(S::id)]);
    }

    // Builds the frame's points with shape From, blended into shape To unless To is NoShape.
    template <class From, class To>
    static void Run(FrameJob& job) {
        constexpr bool morph = !std::is_same_v<To, NoShape>;
        constexpr bool a = From::UsesA || To::UsesA;
        constexpr bool b = From::UsesB || To::UsesB;
        constexpr bool p = From::UsesP || To::UsesP;
        constexpr bool uAngles = From::HasUAngles || To::HasUAngles;
        // When no shape of the frame reads sa and ca at even indices, they are left out there.
        constexpr bool oddLanesUseA =
            (From::AOnOddIndicesOnly || !From::UsesA) && (To::AOnOddIndicesOnly || !To::UsesA);
        NeedParameterTable();
        if constexpr (uAngles) NeedUAngleTable();
        const std::uint32_t count = job.count;
        const D laneOffset = M::Load(laneNumbers.at);
        const double pointCount = static_cast<double>(job.count);
        const FrameSplats f = SplatsOf(job);
        const typename From::Frame& fromFrame = FrameOf<From>(job);
        Block& bk = block;
        for (std::uint32_t first = 0; first < count; first += BlockPoints) {
            const std::uint32_t points = count - first < BlockPoints ? count - first : BlockPoints;
            // The point set streams through once; ask for it two blocks ahead of its use.
            if (first + 2 * BlockPoints < count)
                for (std::uint32_t line = 0; line < BlockPoints * sizeof(PointParam); line += 64)
                    __builtin_prefetch(
                        reinterpret_cast<const char*>(job.points + first + 2 * BlockPoints) + line);
            const std::uint32_t vectors = (points + W - 1) / W;

            for (std::uint32_t k = 0; k < vectors; ++k) {
                const std::uint32_t i0 = first + k * W;
                std::uint32_t words[W] = {};
                if (i0 + W <= count)
                    std::memcpy(words, job.points + i0, sizeof words);
                else
                    std::memcpy(words, job.points + i0, (count - i0) * sizeof words[0]);
                UInt w;
                std::memcpy(&w, words, sizeof w);
                const Int u = (Int)(w << 16) >> 16, v = (Int)w >> 16;
                bk.u[k] = __builtin_convertvector(u, D);
                bk.v[k] = __builtin_convertvector(v, D);
                if constexpr (a || uAngles) {
                    const Int rows = M::Magnitudes(u);
                    std::memcpy(bk.uRows + k * W, &rows, sizeof rows);
                }
                if constexpr (b) {
                    const Int rows = M::Magnitudes(v);
                    std::memcpy(bk.vRows + k * W, &rows, sizeof rows);
                }
                if constexpr (p) bk.p[k] = (static_cast<double>(i0) + laneOffset) / pointCount;
            }
            if constexpr (a)
                for (std::uint32_t k = 0; k < vectors; ++k)
                    M::template ParameterSinCos<oddLanesUseA>(bk.u[k], bk.uRows + k * W, bk.sa[k],
                                                              bk.ca[k]);
            if constexpr (b)
                for (std::uint32_t k = 0; k < vectors; ++k)
                    M::ParameterSinCos(bk.v[k], bk.vRows + k * W, bk.sb[k], bk.cb[k]);
            if constexpr (uAngles)
                for (std::uint32_t k = 0; k < vectors; ++k) {
                    D s[2], c[2];
                    M::UAngleSinCos(bk.u[k], bk.uRows + k * W, s, c);
                    for (int m = 0; m < 2; ++m) bk.uSine[m][k] = s[m], bk.uCosine[m][k] = c[m];
                }
            TakeOwnSines<From>(bk, vectors, first, f.spin, bk.fromSin, bk.fromCos, bk.fromKept);
            if constexpr (morph)
                TakeOwnSines<To>(bk, vectors, first, f.spin, bk.toSin, bk.toCos, bk.toKept);

            for (std::uint32_t k = 0; k < vectors; ++k) {
                const std::uint32_t i0 = first + k * W;
                const std::uint32_t lanes = count - i0 < W ? count - i0 : W;
                const PointInput<K> in = InputOf(bk, k, i0, f.spin);
                Point<K> r = From::Place(in, fromFrame,
                                         OwnSines<K>{bk.fromSin[k], bk.fromCos[k], bk.fromKept[k]});
                if constexpr (morph) {
                    const Flt fx = __builtin_convertvector(r.x, Flt),
                              fy = __builtin_convertvector(r.y, Flt),
                              fz = __builtin_convertvector(r.z, Flt);
                    const Point<K> to = To::Place(
                        in, FrameOf<To>(job), OwnSines<K>{bk.toSin[k], bk.toCos[k], bk.toKept[k]});
                    r.x = to.x * f.blend + __builtin_convertvector(fx, D) * f.keep;
                    r.y = to.y * f.blend + __builtin_convertvector(fy, D) * f.keep;
                    r.z = to.z * f.blend + __builtin_convertvector(fz, D) * f.keep;
                    if (i0 + lanes == count)
                        job.lastFrom = {fx[lanes - 1], fy[lanes - 1], fz[lanes - 1]};
                }
                Place(f, r.x, r.y, r.z, bk.where + k * W, bk.what + k * W);
            }

            // The block's pixels all at once, so that the misses of their loads overlap.
            std::uint32_t* const pixels = job.pixels;
#pragma GCC unroll 8
            for (std::uint32_t k = 0; k < points; ++k) {
                // Depth doubles as brightness, so the larger value keeps the nearest point; the
                // same in blue, green and red.
                std::uint32_t& pixel = pixels[static_cast<std::uint32_t>(bk.where[k])];
                const std::uint32_t value = static_cast<std::uint8_t>(bk.what[k]) * 0x010101u;
                pixel = value >= pixel ? value : pixel;
            }
            // The pixels listed for the next clear, when the frame builder asks for them.
            if (std::uint32_t* const lit = job.lit; lit != nullptr)
                for (std::uint32_t k = 0; k < points; ++k)
                    lit[first + k] = static_cast<std::uint32_t>(bk.where[k]);
        }
    }

    static constexpr auto laneNumbers = ValuesBy<W>([](std::uint32_t k) { return k + 0.0; });

    // Every shape still, and every shape morphing into the next, from the list of shapes.
    template <std::size_t... k>
    static constexpr KernelTable MakeTable(std::index_sequence<k...>) {
        return {
            {&Run<ShapeAt<k>, NoShape>...},  {&Run<ShapeAt<k>, ShapeAt<(k + 1) % ShapeCount>>...},
            &M::template SinCosBlock<false>, &M::template SinCosBlock<true>,
            &M::ParameterSinCosBlock,        &M::UAngleSinCosBlock};
    }
    static constexpr KernelTable table = MakeTable(std::make_index_sequence<ShapeCount>());
};
