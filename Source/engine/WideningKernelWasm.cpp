// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel for WebAssembly's 128-bit SIMD: each path's pair of frames in one f64x2
// register, as the SSE2 kernel holds them. WebAssembly has no fused multiply-add outside the
// relaxed instructions, and every operation here is a plain IEEE one, so each lane gives the
// scalar definition's bits. Built only where the compiler targets SIMD (-msimd128); a module
// built without it has the scalar kernel alone.

#include "WideningKernels.h"

#if BREVANE_WASM_SIMD_KERNEL

    #include "WideningKernelImpl.h"

    #include <wasm_simd128.h>

namespace brevane::kernels
{
namespace
{
struct WasmSimd128
{
    static constexpr bool hasWide = false;

    struct V
    {
        v128_t l, r; // [left n, left n+1], [right n, right n+1]
    };

    static BREVANE_KERNEL_INLINE V add (V a, V b) { return { wasm_f64x2_add (a.l, b.l), wasm_f64x2_add (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V sub (V a, V b) { return { wasm_f64x2_sub (a.l, b.l), wasm_f64x2_sub (a.r, b.r) }; }
    static BREVANE_KERNEL_INLINE V mul (V a, V b) { return { wasm_f64x2_mul (a.l, b.l), wasm_f64x2_mul (a.r, b.r) }; }

    static BREVANE_KERNEL_INLINE V set1 (double a) { return { wasm_f64x2_splat (a), wasm_f64x2_splat (a) }; }
    static BREVANE_KERNEL_INLINE V make (double l0, double l1, double r0, double r1) { return { wasm_f64x2_make (l0, l1), wasm_f64x2_make (r0, r1) }; }
    static BREVANE_KERNEL_INLINE V signedGain (double a, double b) { return { wasm_f64x2_make (a, b), wasm_f64x2_make (-a, -b) }; }
    static BREVANE_KERNEL_INLINE void store (double* lanes, V v)
    {
        wasm_v128_store (lanes, v.l);
        wasm_v128_store (lanes + 2, v.r);
    }
    // Whether every lane holds the same bits (so +0 and -0 differ).
    static BREVANE_KERNEL_INLINE bool equal (V a, V b)
    {
        return wasm_i64x2_all_true (wasm_v128_and (wasm_i64x2_eq (a.l, b.l), wasm_i64x2_eq (a.r, b.r)));
    }

    // Two frames' values, the same for both paths; two frames' gains, the right path's negated.
    static BREVANE_KERNEL_INLINE V loadFrames (const double* p)
    {
        const v128_t v = wasm_v128_load (p);
        return { v, v };
    }
    static BREVANE_KERNEL_INLINE V loadGains (const double* g)
    {
        const v128_t v = wasm_v128_load (g);
        return { v, wasm_f64x2_neg (v) };
    }

    static BREVANE_KERNEL_INLINE V shiftIn (V old, V y)
    {
        return { wasm_i64x2_shuffle (old.l, y.l, 1, 2), wasm_i64x2_shuffle (old.r, y.r, 1, 2) };
    }

    static BREVANE_KERNEL_INLINE v128_t twoFloats (const float* p) { return wasm_f64x2_promote_low_f32x4 (wasm_v128_load64_zero (p)); }
    static BREVANE_KERNEL_INLINE V loadIn2 (const float* l, const float* r) { return { twoFloats (l), twoFloats (r) }; }
    static BREVANE_KERNEL_INLINE V loadIn1 (const float* l, const float* r)
    {
        return { wasm_f64x2_promote_low_f32x4 (wasm_v128_load32_splat (l)), wasm_f64x2_promote_low_f32x4 (wasm_v128_load32_splat (r)) };
    }
    static BREVANE_KERNEL_INLINE void storeOut2 (float* l, float* r, V v)
    {
        wasm_v128_store64_lane (l, wasm_f32x4_demote_f64x2_zero (v.l), 0);
        wasm_v128_store64_lane (r, wasm_f32x4_demote_f64x2_zero (v.r), 0);
    }
    static BREVANE_KERNEL_INLINE void storeOut1 (float* l, float* r, V v)
    {
        wasm_v128_store32_lane (l, wasm_f32x4_demote_f64x2_zero (v.l), 0);
        wasm_v128_store32_lane (r, wasm_f32x4_demote_f64x2_zero (v.r), 0);
    }

    static BREVANE_KERNEL_INLINE V loadPair (const double* l, const double* r) { return { wasm_v128_load (l), wasm_v128_load (r) }; }
    static BREVANE_KERNEL_INLINE V loadDup (const double* l, const double* r) { return { wasm_v128_load64_splat (l), wasm_v128_load64_splat (r) }; }
    static BREVANE_KERNEL_INLINE V loadLanes (const double* l0, const double* l1, const double* r0, const double* r1)
    {
        return { wasm_f64x2_make (*l0, *l1), wasm_f64x2_make (*r0, *r1) };
    }
    static BREVANE_KERNEL_INLINE void storePair (double* l, double* r, V v)
    {
        wasm_v128_store (l, v.l);
        wasm_v128_store (r, v.r);
    }
    // A stage of the network's history, [left older, left newer, right older, right newer], as
    // AllpassChain keeps it.
    static BREVANE_KERNEL_INLINE V loadStage (const double* stage) { return loadPair (stage, stage + 2); }
    static BREVANE_KERNEL_INLINE void storeStage (double* stage, V v) { storePair (stage, stage + 2, v); }

    static BREVANE_KERNEL_INLINE void storeOlder (double* l, double* r, V v)
    {
        wasm_v128_store64_lane (l, v.l, 0);
        wasm_v128_store64_lane (r, v.r, 0);
    }
};
} // namespace

bool processWasmSimd128 (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL,
                         float* outR, int numSamples)
{
    return processBlock<WasmSimd128> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
