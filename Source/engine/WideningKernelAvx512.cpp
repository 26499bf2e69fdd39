// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel compiled for AVX-512 (foundation); built with -mavx512f, and only called
// where the CPU has it. The recurrence runs in 256-bit registers as in the AVX kernel; the
// interpolation and the output, which need four times as many multiplications, run for eight
// frames at once, one 512-bit register per path.

#include "WideningKernels.h"

#if BREVANE_X86_KERNELS

    #include "WideningKernelAvxImpl.h"

namespace brevane::kernels
{
namespace
{
struct Avx512 : Avx
{
    static constexpr bool hasWide = true;

    // The ramp's values eight at a time, stored as the wide kernel loads them.
    struct RampLanes
    {
        using V = __m512d;
        static constexpr int count = 8;
        static BREVANE_KERNEL_INLINE V set1 (double a) { return _mm512_set1_pd (a); }
        static BREVANE_KERNEL_INLINE V steps() { return _mm512_setr_pd (1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0); }
        static BREVANE_KERNEL_INLINE V add (V a, V b) { return _mm512_add_pd (a, b); }
        static BREVANE_KERNEL_INLINE V sub (V a, V b) { return _mm512_sub_pd (a, b); }
        static BREVANE_KERNEL_INLINE V mul (V a, V b) { return _mm512_mul_pd (a, b); }
        static BREVANE_KERNEL_INLINE bool equal (V a, V b) // the same bits in every lane
        {
            return _mm512_cmpeq_epi64_mask (_mm512_castpd_si512 (a), _mm512_castpd_si512 (b)) == 0xFF;
        }
        static BREVANE_KERNEL_INLINE void store (double* p, V v) { _mm512_storeu_pd (p, v); }
        // [last lane of before, value's lanes but the last]: each lane's preceding value.
        static constexpr bool shifts = true;
        static BREVANE_KERNEL_INLINE V previous (V value, V before)
        {
            return _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (value), _mm512_castpd_si512 (before), 7));
        }
    };

    // Eight frames of each path: [left n .. n+7], [right n .. n+7].
    struct Wide
    {
        static constexpr int frames = 8;

        struct V
        {
            __m512d l, r;
        };

        static BREVANE_KERNEL_INLINE V add (V a, V b) { return { _mm512_add_pd (a.l, b.l), _mm512_add_pd (a.r, b.r) }; }
        static BREVANE_KERNEL_INLINE V sub (V a, V b) { return { _mm512_sub_pd (a.l, b.l), _mm512_sub_pd (a.r, b.r) }; }
        static BREVANE_KERNEL_INLINE V mul (V a, V b) { return { _mm512_mul_pd (a.l, b.l), _mm512_mul_pd (a.r, b.r) }; }
        static BREVANE_KERNEL_INLINE V set1 (double a) { return { _mm512_set1_pd (a), _mm512_set1_pd (a) }; }
        // The gain, unsigned in both paths: the right path subtracts (see RightSubtracts).
        static constexpr bool rightSubtracts = true;
        static BREVANE_KERNEL_INLINE V signedGain (double g) { return { _mm512_set1_pd (g), _mm512_set1_pd (g) }; }
        static BREVANE_KERNEL_INLINE V addAndSubtract (V x, V y) { return { _mm512_add_pd (x.l, y.l), _mm512_sub_pd (x.r, y.r) }; }

        // From a pair vector [l, l', r, r'] that holds one value per path to both registers.
        static BREVANE_KERNEL_INLINE V spread (__m256d v)
        {
            const __m512d wide = _mm512_castpd256_pd512 (v);
            return { _mm512_permutexvar_pd (_mm512_set1_epi64 (0), wide), _mm512_permutexvar_pd (_mm512_set1_epi64 (2), wide) };
        }

        template <class K>
        static BREVANE_KERNEL_INLINE Constants<Wide> widen (const K& k)
        {
            return { spread (k.c1),         spread (k.c2),  spread (k.c3),  spread (k.c4),   spread (k.firstWeight),
                     spread (k.lastWeight), spread (k.one), spread (k.two), spread (k.half), spread (k.minusHalf) };
        }

        static BREVANE_KERNEL_INLINE V loadIn (const float* l, const float* r)
        {
            return { _mm512_cvtps_pd (_mm256_loadu_ps (l)), _mm512_cvtps_pd (_mm256_loadu_ps (r)) };
        }
        static BREVANE_KERNEL_INLINE void storeOut (float* l, float* r, V v)
        {
            _mm256_storeu_ps (l, _mm512_cvtpd_ps (v.l));
            _mm256_storeu_ps (r, _mm512_cvtpd_ps (v.r));
        }
        static BREVANE_KERNEL_INLINE V loadTaps (const double* l, const double* r) { return { _mm512_loadu_pd (l), _mm512_loadu_pd (r) }; }

        using Mask = __mmask8;

        // Eight frames of a running ramp: each lane's interpolation factors and gains, computed
        // as frameParams() does, and which lanes' whole delays exceed `least` (none unless the
        // caller says they are mixed).
        template <class K>
        static BREVANE_KERNEL_INLINE Interp<Wide> rampInterp (const K& kw, const double* values, double delayPerAmount, int least,
                                                             bool mixed, Mask& older)
        {
            const __m512d one = kw.one.l, w = _mm512_loadu_pd (values);
            const __m512d delay = _mm512_mul_pd (_mm512_set1_pd (delayPerAmount), w);
            // The whole part as the definition's conversion to int gives it (the delay is below
            // 2^31), in one rounding instruction rather than two conversions; twice w as w + w,
            // the same exact value, on an adder rather than a multiplier (the multipliers are
            // the busier ones here).
            const __m512d whole = _mm512_roundscale_pd (delay, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            const __m512d f = _mm512_sub_pd (one, _mm512_sub_pd (delay, whole));
            const __m512d gain = _mm512_min_pd (_mm512_add_pd (w, w), one);
            older = mixed ? _mm512_cmp_pd_mask (whole, _mm512_set1_pd (static_cast<double> (least)), _CMP_GT_OQ) : 0;
            const __m512d fPlus1 = _mm512_add_pd (f, one), fMinus1 = _mm512_sub_pd (f, one), fMinus2 = _mm512_sub_pd (f, kw.two.l);
            return { { f, f }, { fPlus1, fPlus1 }, { fMinus1, fMinus1 }, { fMinus2, fMinus2 }, { gain, gain } };
        }

        // Per lane, a where the mask is clear, b where it is set.
        static BREVANE_KERNEL_INLINE V select (Mask older, V a, V b)
        {
            return { _mm512_mask_blend_pd (older, a.l, b.l), _mm512_mask_blend_pd (older, a.r, b.r) };
        }
    };
};
} // namespace

bool processAvx512 (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL,
                    float* outR, int numSamples)
{
    return processBlock<Avx512> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
