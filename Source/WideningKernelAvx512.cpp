// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel compiled for AVX-512 (foundation); built with -mavx512f, and only called
// where the CPU has it. The recurrence runs in 256-bit registers as in the AVX kernel; the
// interpolation and the output, which need four times as many multiplications, run for four
// frames at once in 512-bit registers.

#include "WideningKernels.h"

#if BREVANE_X86_KERNELS

    #include "WideningKernelAvxImpl.h"

namespace brevane::kernels
{
namespace
{
struct Avx512 : Avx
{
    static constexpr bool hasQuads = true;

    // Four frames of both paths: [left n .. n+3, right n .. n+3].
    struct Quad
    {
        using V = __m512d;

        static BREVANE_KERNEL_INLINE V add (V a, V b) { return _mm512_add_pd (a, b); }
        static BREVANE_KERNEL_INLINE V sub (V a, V b) { return _mm512_sub_pd (a, b); }
        static BREVANE_KERNEL_INLINE V mul (V a, V b) { return _mm512_mul_pd (a, b); }
        static BREVANE_KERNEL_INLINE V set1 (double a) { return _mm512_set1_pd (a); }
        static BREVANE_KERNEL_INLINE V signedGain (double g) { return _mm512_setr_pd (g, g, g, g, -g, -g, -g, -g); }

        // From a pair vector [l, l', r, r'] to [l, l, l, l, r, r, r, r] (the constants hold
        // the same value in both lanes of a path).
        static BREVANE_KERNEL_INLINE V spread (__m256d v)
        {
            return _mm512_permutexvar_pd (_mm512_setr_epi64 (0, 0, 0, 0, 2, 2, 2, 2), _mm512_castpd256_pd512 (v));
        }

        template <class K>
        static BREVANE_KERNEL_INLINE Constants<Quad> widen (const K& k)
        {
            return { spread (k.c1),   spread (k.c2),  spread (k.c3),  spread (k.c4),   spread (k.firstWeight),
                     spread (k.lastWeight), spread (k.one), spread (k.two), spread (k.half), spread (k.minusHalf) };
        }

        static BREVANE_KERNEL_INLINE V loadIn4 (const float* l, const float* r)
        {
            return _mm512_cvtps_pd (_mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (l)), _mm_loadu_ps (r), 1));
        }
        static BREVANE_KERNEL_INLINE void storeOut4 (float* l, float* r, V v)
        {
            const __m256 f = _mm512_cvtpd_ps (v);
            _mm_storeu_ps (l, _mm256_castps256_ps128 (f));
            _mm_storeu_ps (r, _mm256_extractf128_ps (f, 1));
        }
        static BREVANE_KERNEL_INLINE V loadQuad (const double* l, const double* r)
        {
            return _mm512_insertf64x4 (_mm512_castpd256_pd512 (_mm256_loadu_pd (l)), _mm256_loadu_pd (r), 1);
        }
    };
};
} // namespace

void processAvx512 (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL,
                    float* outR, int numSamples)
{
    processBlock<Avx512> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
