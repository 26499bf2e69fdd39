// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel for SSE2, the x86-64 baseline: each path's pair of frames in one register.

#include "WideningKernels.h"

#if BREVANE_X86_KERNELS

    #include "WideningKernelImpl.h"

    #include <emmintrin.h>

namespace brevane::kernels
{
namespace
{
// Traits type for processBlock: it supplies the vector type V and every load, store and arithmetic
// step the shared kernel uses, each V holding two consecutive frames for each path.
struct Sse2
{
    static constexpr bool hasWide = false;

    struct V
    {
        __m128d l, r; // [left n, left n+1], [right n, right n+1]
    };

    // SSE2 has no fused multiply-add, so each product is rounded before any later add, one IEEE
    // operation per instruction.
    static BREVANE_KERNEL_INLINE V add (V a, V b) { return { _mm_add_pd (a.l, b.l), _mm_add_pd (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V sub (V a, V b) { return { _mm_sub_pd (a.l, b.l), _mm_sub_pd (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V mul (V a, V b) { return { _mm_mul_pd (a.l, b.l), _mm_mul_pd (a.r, b.r) }; }

    static BREVANE_KERNEL_INLINE V set1 (double a) { return { _mm_set1_pd (a), _mm_set1_pd (a) }; }
    // _mm_setr_pd puts its first argument in the low lane, so make (1, 2, 3, 4) gives l = [1, 2]
    // and r = [3, 4], frame n first.
    static BREVANE_KERNEL_INLINE V make (double l0, double l1, double r0, double r1) { return { _mm_setr_pd (l0, l1), _mm_setr_pd (r0, r1) }; }
    // Same sign rule as loadGains: the right path carries the negated gains, so a = 0.5 gives r =
    // [-0.5, -0.5].
    static BREVANE_KERNEL_INLINE V signedGain (double a, double b) { return { _mm_setr_pd (a, b), _mm_setr_pd (-a, -b) }; }
    // Writes four doubles in the order left pair, right pair; unaligned stores, so lanes needs no
    // 16-byte alignment.
    static BREVANE_KERNEL_INLINE void store (double* lanes, V v)
    {
        _mm_storeu_pd (lanes, v.l);
        _mm_storeu_pd (lanes + 2, v.r);
    }
    // Whether every lane holds the same bits (so +0 and -0 differ).
    static BREVANE_KERNEL_INLINE bool equal (V a, V b)
    {
        // The compare works per byte, so two doubles match only if all eight bytes do, and a NaN
        // matches an identical NaN.
        const __m128i same = _mm_and_si128 (_mm_cmpeq_epi8 (_mm_castpd_si128 (a.l), _mm_castpd_si128 (b.l)),
                                            _mm_cmpeq_epi8 (_mm_castpd_si128 (a.r), _mm_castpd_si128 (b.r)));
        // movemask gathers one bit per byte of the ANDed result, giving 16 bits; 0xFFFF means all
        // 32 bytes of both registers matched.
        return _mm_movemask_epi8 (same) == 0xFFFF;
    }

    // Two frames' values, the same for both paths; two frames' gains, the right path's negated.
    static BREVANE_KERNEL_INLINE V loadFrames (const double* p)
    {
        // Unaligned load of p[0] and p[1]; both must be readable.
        const __m128d v = _mm_loadu_pd (p);
        return { v, v };
    }
    static BREVANE_KERNEL_INLINE V loadGains (const double* g)
    {
        const __m128d v = _mm_loadu_pd (g);
        // XOR with -0.0 flips only the sign bit, so 0.5 becomes -0.5 and +0 becomes -0, which a
        // subtraction from zero would not give.
        return { v, _mm_xor_pd (v, _mm_set1_pd (-0.0)) };
    }

    // Immediate 1 takes old's high lane into the low lane and y's low lane into the high lane:
    // [a0, a1] and [b0, b1] give [a1, b0].
    static BREVANE_KERNEL_INLINE V shiftIn (V old, V y) { return { _mm_shuffle_pd (old.l, y.l, 1), _mm_shuffle_pd (old.r, y.r, 1) }; }

    static BREVANE_KERNEL_INLINE __m128d twoFloats (const float* p)
    {
        // A 64-bit load reads exactly two floats, so only 8 bytes past p must be readable; the two
        // low floats are widened to doubles.
        return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))));
    }
    static BREVANE_KERNEL_INLINE V loadIn2 (const float* l, const float* r) { return { twoFloats (l), twoFloats (r) }; }
    // Each pointer is read once and its float broadcast into both lanes.
    static BREVANE_KERNEL_INLINE V loadIn1 (const float* l, const float* r) { return { _mm_cvtps_pd (_mm_load1_ps (l)), _mm_cvtps_pd (_mm_load1_ps (r)) }; }
    static BREVANE_KERNEL_INLINE void storeOut2 (float* l, float* r, V v)
    {
        // _mm_cvtpd_ps rounds to float in the current rounding mode; the 64-bit store then writes
        // exactly two floats.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (l), _mm_castps_si128 (_mm_cvtpd_ps (v.l)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (r), _mm_castps_si128 (_mm_cvtpd_ps (v.r)));
    }
    static BREVANE_KERNEL_INLINE void storeOut1 (float* l, float* r, V v)
    {
        // Only lane 0, frame n, is written: one float per output.
        _mm_store_ss (l, _mm_cvtpd_ps (v.l));
        _mm_store_ss (r, _mm_cvtpd_ps (v.r));
    }

    static BREVANE_KERNEL_INLINE V loadPair (const double* l, const double* r) { return { _mm_loadu_pd (l), _mm_loadu_pd (r) }; }
    static BREVANE_KERNEL_INLINE V loadDup (const double* l, const double* r) { return { _mm_load1_pd (l), _mm_load1_pd (r) }; }
    static BREVANE_KERNEL_INLINE V loadLanes (const double* l0, const double* l1, const double* r0, const double* r1)
    {
        // _mm_load_sd zeroes the high lane before _mm_loadh_pd fills it, so the two lanes can come
        // from unrelated addresses.
        return { _mm_loadh_pd (_mm_load_sd (l0), l1), _mm_loadh_pd (_mm_load_sd (r0), r1) };
    }
    static BREVANE_KERNEL_INLINE void storePair (double* l, double* r, V v)
    {
        _mm_storeu_pd (l, v.l);
        _mm_storeu_pd (r, v.r);
    }
    // A stage of the network's history, [left older, left newer, right older, right newer], as
    // AllpassChain keeps it.
    static BREVANE_KERNEL_INLINE V loadStage (const double* stage) { return loadPair (stage, stage + 2); }
    // Writes the layout loadStage reads, so storing then loading a stage gives back the same V.
    static BREVANE_KERNEL_INLINE void storeStage (double* stage, V v) { storePair (stage, stage + 2, v); }

    static BREVANE_KERNEL_INLINE void storeOlder (double* l, double* r, V v)
    {
        // Only lane 0 is stored, the older frame of each path.
        _mm_store_sd (l, v.l);
        _mm_store_sd (r, v.r);
    }
};
} // namespace

bool processSse2 (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR,
                  int numSamples)
{
    // The result is processBlock's own, passed through unchanged.
    return processBlock<Sse2> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
