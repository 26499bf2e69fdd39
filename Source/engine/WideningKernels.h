// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine's vector kernels, one per instruction set, each defined in its own unit that is
// compiled for that instruction set. Reach them through brevane::getKernel, which only hands
// out what the CPU supports.

#pragma once

#include "WideningEngine.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    #define BREVANE_X86_KERNELS 1
#else
    #define BREVANE_X86_KERNELS 0
#endif

// Advanced SIMD is part of the AArch64 baseline: every 64-bit ARM core has it.
#if defined(__aarch64__) && (defined(__GNUC__) || defined(__clang__))
    #define BREVANE_NEON_KERNEL 1
#else
    #define BREVANE_NEON_KERNEL 0
#endif

#if defined(__wasm_simd128__)
    #define BREVANE_WASM_SIMD_KERNEL 1
#else
    #define BREVANE_WASM_SIMD_KERNEL 0
#endif

namespace brevane::kernels
{
#if BREVANE_X86_KERNELS
bool processSse2 (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
bool processAvx (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
bool processAvx2 (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
bool processAvx512 (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
#endif
#if BREVANE_NEON_KERNEL
bool processNeon (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
#endif
#if BREVANE_WASM_SIMD_KERNEL
bool processWasmSimd128 (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR, int numSamples);
#endif
} // namespace brevane::kernels
