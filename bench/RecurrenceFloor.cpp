// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The all-pass recurrence alone, two frames of both paths per AVX register and nothing else:
// the time it takes is the latency floor any exact kernel of this arithmetic sits on (y[n]
// needs y[n-2] through an add, a multiply and a subtract). Built with -mavx; the caller checks
// that the CPU has it.

#include "RecurrenceFloor.h"

#if defined(__x86_64__) && defined(__AVX__)
    #include <immintrin.h>

namespace bench
{
void runRecurrenceOnly (const float* inL, const float* inR, float* outL, float* outR, int numSamples, RecurrenceState& s)
{
    const __m256d c1 = _mm256_set1_pd (0.6923878), c2 = _mm256_set1_pd (0.9360654322959);
    const __m256d c3 = _mm256_set1_pd (0.988229522686), c4 = _mm256_set1_pd (0.9987488452737);
    __m256d xin = _mm256_loadu_pd (s.v[0]), y1 = _mm256_loadu_pd (s.v[1]), y2 = _mm256_loadu_pd (s.v[2]);
    __m256d y3 = _mm256_loadu_pd (s.v[3]), y4 = _mm256_loadu_pd (s.v[4]);
    for (int i = 0; i + 1 < numSamples; i += 2)
    {
        const __m128 lo = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (inL + i)));
        const __m256d x = _mm256_cvtps_pd (_mm_loadh_pi (lo, reinterpret_cast<const __m64*> (inR + i)));
        const __m256d a1 = _mm256_sub_pd (_mm256_mul_pd (c1, _mm256_add_pd (x, y1)), xin);
        const __m256d a2 = _mm256_sub_pd (_mm256_mul_pd (c2, _mm256_add_pd (a1, y2)), y1);
        const __m256d a3 = _mm256_sub_pd (_mm256_mul_pd (c3, _mm256_add_pd (a2, y3)), y2);
        const __m256d a4 = _mm256_sub_pd (_mm256_mul_pd (c4, _mm256_add_pd (a3, y4)), y3);
        xin = x;
        y1 = a1;
        y2 = a2;
        y3 = a3;
        y4 = a4;
        const __m128 f = _mm256_cvtpd_ps (a4);
        _mm_storel_pi (reinterpret_cast<__m64*> (outL + i), f);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outR + i), f);
    }
    _mm256_storeu_pd (s.v[0], xin);
    _mm256_storeu_pd (s.v[1], y1);
    _mm256_storeu_pd (s.v[2], y2);
    _mm256_storeu_pd (s.v[3], y3);
    _mm256_storeu_pd (s.v[4], y4);
}
} // namespace bench
#endif
