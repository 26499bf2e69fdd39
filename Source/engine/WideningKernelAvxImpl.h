// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Vector traits for AVX: two frames of both paths in one 256-bit register,
// [left n, left n+1, right n, right n+1]. Included by the AVX and AVX2 units, each compiled
// for its own instruction set.

#pragma once

#include "WideningKernelImpl.h"

#include <immintrin.h>

namespace brevane::kernels
{
namespace
{
struct Avx
{
    static constexpr bool hasWide = false;

    using V = __m256d;

    static BREVANE_KERNEL_INLINE V add (V a, V b) { return _mm256_add_pd (a, b); }
    static BREVANE_KERNEL_INLINE V sub (V a, V b) { return _mm256_sub_pd (a, b); }
    static BREVANE_KERNEL_INLINE V mul (V a, V b) { return _mm256_mul_pd (a, b); }

    static BREVANE_KERNEL_INLINE V set1 (double a) { return _mm256_set1_pd (a); }
    static BREVANE_KERNEL_INLINE V make (double l0, double l1, double r0, double r1) { return _mm256_setr_pd (l0, l1, r0, r1); }
    static BREVANE_KERNEL_INLINE V signedGain (double a, double b) { return _mm256_setr_pd (a, b, -a, -b); }
    static BREVANE_KERNEL_INLINE void store (double* lanes, V v) { _mm256_storeu_pd (lanes, v); }
    // Whether every lane holds the same bits (so +0 and -0 differ).
    static BREVANE_KERNEL_INLINE bool equal (V a, V b)
    {
        const __m256i differ = _mm256_castpd_si256 (_mm256_xor_pd (a, b));
        return _mm256_testz_si256 (differ, differ) != 0;
    }

    // Two frames' values, the same for both paths; two frames' gains, the right path's negated.
    static BREVANE_KERNEL_INLINE V loadFrames (const double* p) { return _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (p)); }
    static BREVANE_KERNEL_INLINE V loadGains (const double* g) { return _mm256_xor_pd (loadFrames (g), _mm256_setr_pd (0.0, 0.0, -0.0, -0.0)); }

    static BREVANE_KERNEL_INLINE V shiftIn (V old, V y) { return _mm256_shuffle_pd (old, y, 0x5); }

    static BREVANE_KERNEL_INLINE V join (__m128d lo, __m128d hi) { return _mm256_insertf128_pd (_mm256_castpd128_pd256 (lo), hi, 1); }

    static BREVANE_KERNEL_INLINE V loadIn2 (const float* l, const float* r)
    {
        const __m128 lo = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l)));
        const __m128 both = _mm_loadh_pi (lo, reinterpret_cast<const __m64*> (r));
        return _mm256_cvtps_pd (both);
    }
    static BREVANE_KERNEL_INLINE V loadIn1 (const float* l, const float* r)
    {
        const __m128 lr = _mm_unpacklo_ps (_mm_load_ss (l), _mm_load_ss (r));
        return _mm256_cvtps_pd (_mm_unpacklo_ps (lr, lr));
    }
    static BREVANE_KERNEL_INLINE void storeOut2 (float* l, float* r, V v)
    {
        const __m128 f = _mm256_cvtpd_ps (v);
        _mm_storel_pi (reinterpret_cast<__m64*> (l), f);
        _mm_storeh_pi (reinterpret_cast<__m64*> (r), f);
    }
    static BREVANE_KERNEL_INLINE void storeOut1 (float* l, float* r, V v)
    {
        const __m128 f = _mm256_cvtpd_ps (v);
        _mm_store_ss (l, f);
        _mm_store_ss (r, _mm_movehl_ps (f, f));
    }

    static BREVANE_KERNEL_INLINE V loadPair (const double* l, const double* r) { return join (_mm_loadu_pd (l), _mm_loadu_pd (r)); }
    static BREVANE_KERNEL_INLINE V loadDup (const double* l, const double* r) { return join (_mm_loaddup_pd (l), _mm_loaddup_pd (r)); }
    static BREVANE_KERNEL_INLINE V loadLanes (const double* l0, const double* l1, const double* r0, const double* r1)
    {
        return join (_mm_loadh_pd (_mm_load_sd (l0), l1), _mm_loadh_pd (_mm_load_sd (r0), r1));
    }
    static BREVANE_KERNEL_INLINE void storePair (double* l, double* r, V v)
    {
        _mm_storeu_pd (l, _mm256_castpd256_pd128 (v));
        _mm_storeu_pd (r, _mm256_extractf128_pd (v, 1));
    }
    // A stage of the network's history, [left older, left newer, right older, right newer], as
    // AllpassChain keeps it (32-byte aligned): one move each way.
    static BREVANE_KERNEL_INLINE V loadStage (const double* stage) { return _mm256_load_pd (stage); }
    static BREVANE_KERNEL_INLINE void storeStage (double* stage, V v) { _mm256_store_pd (stage, v); }

    static BREVANE_KERNEL_INLINE void storeOlder (double* l, double* r, V v)
    {
        _mm_store_sd (l, _mm256_castpd256_pd128 (v));
        _mm_store_sd (r, _mm256_extractf128_pd (v, 1));
    }
};
} // namespace
} // namespace brevane::kernels
