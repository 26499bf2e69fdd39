// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel for AArch64's Advanced SIMD (NEON), part of every 64-bit ARM core: each path's
// pair of frames in one float64x2_t register, as the SSE2 kernel holds them. AArch64 compilers
// fuse a multiply and an add into one FMA unless told not to; this unit is built with
// -ffp-contract=off like the rest, so every operation stays the plain IEEE one the scalar
// definition performs and each lane gives its bits.

#include "WideningKernels.h"

#if BREVANE_NEON_KERNEL

    #include "WideningKernelImpl.h"

    #include <arm_neon.h>

namespace brevane::kernels
{
namespace
{
struct Neon
{
    static constexpr bool hasWide = false;

    struct V
    {
        float64x2_t l, r; // [left n, left n+1], [right n, right n+1]
    };

    static BREVANE_KERNEL_INLINE float64x2_t pair (double a, double b) { return vsetq_lane_f64 (b, vdupq_n_f64 (a), 1); }

    static BREVANE_KERNEL_INLINE V add (V a, V b) { return { vaddq_f64 (a.l, b.l), vaddq_f64 (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V sub (V a, V b) { return { vsubq_f64 (a.l, b.l), vsubq_f64 (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V mul (V a, V b) { return { vmulq_f64 (a.l, b.l), vmulq_f64 (a.r, b.r) }; }

    static BREVANE_KERNEL_INLINE V set1 (double a) { return { vdupq_n_f64 (a), vdupq_n_f64 (a) }; }
    static BREVANE_KERNEL_INLINE V make (double l0, double l1, double r0, double r1) { return { pair (l0, l1), pair (r0, r1) }; }
    static BREVANE_KERNEL_INLINE V signedGain (double a, double b) { return { pair (a, b), pair (-a, -b) }; }
    static BREVANE_KERNEL_INLINE void store (double* lanes, V v)
    {
        vst1q_f64 (lanes, v.l);
        vst1q_f64 (lanes + 2, v.r);
    }
    // Whether every lane holds the same bits (so +0 and -0 differ).
    static BREVANE_KERNEL_INLINE bool equal (V a, V b)
    {
        const uint64x2_t both = vandq_u64 (vceqq_u64 (vreinterpretq_u64_f64 (a.l), vreinterpretq_u64_f64 (b.l)),
                                           vceqq_u64 (vreinterpretq_u64_f64 (a.r), vreinterpretq_u64_f64 (b.r)));
        return (vgetq_lane_u64 (both, 0) & vgetq_lane_u64 (both, 1)) != 0;
    }

    // Two frames' values, the same for both paths; two frames' gains, the right path's negated.
    static BREVANE_KERNEL_INLINE V loadFrames (const double* p)
    {
        const float64x2_t v = vld1q_f64 (p);
        return { v, v };
    }
    static BREVANE_KERNEL_INLINE V loadGains (const double* g)
    {
        const float64x2_t v = vld1q_f64 (g);
        return { v, vnegq_f64 (v) };
    }

    static BREVANE_KERNEL_INLINE V shiftIn (V old, V y) { return { vextq_f64 (old.l, y.l, 1), vextq_f64 (old.r, y.r, 1) }; }

    static BREVANE_KERNEL_INLINE float64x2_t twoFloats (const float* p) { return vcvt_f64_f32 (vld1_f32 (p)); }
    static BREVANE_KERNEL_INLINE V loadIn2 (const float* l, const float* r) { return { twoFloats (l), twoFloats (r) }; }
    static BREVANE_KERNEL_INLINE V loadIn1 (const float* l, const float* r)
    {
        return { vcvt_f64_f32 (vld1_dup_f32 (l)), vcvt_f64_f32 (vld1_dup_f32 (r)) };
    }
    static BREVANE_KERNEL_INLINE void storeOut2 (float* l, float* r, V v)
    {
        vst1_f32 (l, vcvt_f32_f64 (v.l));
        vst1_f32 (r, vcvt_f32_f64 (v.r));
    }
    static BREVANE_KERNEL_INLINE void storeOut1 (float* l, float* r, V v)
    {
        vst1_lane_f32 (l, vcvt_f32_f64 (v.l), 0);
        vst1_lane_f32 (r, vcvt_f32_f64 (v.r), 0);
    }

    static BREVANE_KERNEL_INLINE V loadPair (const double* l, const double* r) { return { vld1q_f64 (l), vld1q_f64 (r) }; }
    static BREVANE_KERNEL_INLINE V loadDup (const double* l, const double* r) { return { vld1q_dup_f64 (l), vld1q_dup_f64 (r) }; }
    static BREVANE_KERNEL_INLINE V loadLanes (const double* l0, const double* l1, const double* r0, const double* r1)
    {
        return { vld1q_lane_f64 (l1, vld1q_dup_f64 (l0), 1), vld1q_lane_f64 (r1, vld1q_dup_f64 (r0), 1) };
    }
    static BREVANE_KERNEL_INLINE void storePair (double* l, double* r, V v)
    {
        vst1q_f64 (l, v.l);
        vst1q_f64 (r, v.r);
    }
    // A stage of the network's history, [left older, left newer, right older, right newer], as
    // AllpassChain keeps it.
    static BREVANE_KERNEL_INLINE V loadStage (const double* stage) { return loadPair (stage, stage + 2); }
    static BREVANE_KERNEL_INLINE void storeStage (double* stage, V v) { storePair (stage, stage + 2, v); }

    static BREVANE_KERNEL_INLINE void storeOlder (double* l, double* r, V v)
    {
        vst1q_lane_f64 (l, v.l, 0);
        vst1q_lane_f64 (r, v.r, 0);
    }
};
} // namespace

bool processNeon (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR,
                  int numSamples)
{
    return processBlock<Neon> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
