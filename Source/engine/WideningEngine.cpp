// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Picks the engine's kernel for the CPU it runs on. The wider kernels live in their own units,
// each compiled for its instruction set; this unit is compiled for the baseline only, so that
// nothing here executes an instruction the CPU may lack.

#include "WideningEngine.h"

#include "WideningKernels.h"

#include <iterator>

namespace brevane
{
namespace
{
bool scalarKernel (WideningEngine& engine, double*, double*, const float* inL, const float* inR, float* outL, float* outR, int numSamples)
{
    engine.processScalar (inL, inR, outL, outR, numSamples);
    return engine.stateIsFinite();
}

bool cpuHas (SimdLevel level) noexcept
{
#if BREVANE_X86_KERNELS && (defined(__GNUC__) || defined(__clang__))
    // These checks also ask the operating system whether it saves the wide registers.
    switch (level)
    {
        case SimdLevel::scalar: return true;
        case SimdLevel::sse2: return __builtin_cpu_supports ("sse2");
        case SimdLevel::avx: return __builtin_cpu_supports ("avx");
        case SimdLevel::avx2: return __builtin_cpu_supports ("avx2");
        case SimdLevel::avx512: return __builtin_cpu_supports ("avx512f");
        case SimdLevel::wasmSimd128:
        case SimdLevel::neon: return false;
    }
    return false;
#else
    // A WebAssembly module that contains SIMD instructions only loads where they run; every
    // AArch64 core has Advanced SIMD.
    return level == SimdLevel::scalar || (level == SimdLevel::wasmSimd128 && BREVANE_WASM_SIMD_KERNEL)
        || (level == SimdLevel::neon && BREVANE_NEON_KERNEL);
#endif
}
// The first cores with AVX-512 lower their clock for a while after 512-bit multiplications,
// which would slow the whole host for the sake of one plug-in; the generation that brought
// VBMI2 (and every AMD core with AVX-512) does not. Older cores get the AVX2 kernel.
bool clockSafeFor512BitMultiplies() noexcept
{
#if BREVANE_X86_KERNELS && (defined(__GNUC__) || defined(__clang__))
    return __builtin_cpu_supports ("avx512vbmi2");
#else
    return false;
#endif
}
} // namespace

const char* getName (SimdLevel level) noexcept
{
    switch (level)
    {
        case SimdLevel::scalar: return "scalar";
        case SimdLevel::sse2: return "sse2";
        case SimdLevel::avx: return "avx";
        case SimdLevel::avx2: return "avx2";
        case SimdLevel::avx512: return "avx512";
        case SimdLevel::wasmSimd128: return "wasm-simd128";
        case SimdLevel::neon: return "neon";
    }
    return "?";
}

EngineKernel getKernel (SimdLevel level) noexcept
{
    switch (level)
    {
        case SimdLevel::scalar: break;
#if BREVANE_X86_KERNELS
        case SimdLevel::sse2: return kernels::processSse2;
        case SimdLevel::avx: return kernels::processAvx;
        case SimdLevel::avx2: return kernels::processAvx2;
        case SimdLevel::avx512: return kernels::processAvx512;
#else
        case SimdLevel::sse2:
        case SimdLevel::avx:
        case SimdLevel::avx2:
        case SimdLevel::avx512: break;
#endif
#if BREVANE_WASM_SIMD_KERNEL
        case SimdLevel::wasmSimd128: return kernels::processWasmSimd128;
#else
        case SimdLevel::wasmSimd128: break;
#endif
#if BREVANE_NEON_KERNEL
        case SimdLevel::neon: return kernels::processNeon;
#else
        case SimdLevel::neon: break;
#endif
    }
    return scalarKernel;
}

bool isSupported (SimdLevel level) noexcept
{
    static const bool supported[] = { cpuHas (SimdLevel::scalar), cpuHas (SimdLevel::sse2), cpuHas (SimdLevel::avx),
                                      cpuHas (SimdLevel::avx2), cpuHas (SimdLevel::avx512), cpuHas (SimdLevel::wasmSimd128),
                                      cpuHas (SimdLevel::neon) };
    const auto index = static_cast<size_t> (level);
    return index < std::size (supported) && supported[index];
}

SimdLevel getBestSimdLevel() noexcept
{
    for (auto level : { SimdLevel::avx512, SimdLevel::avx2, SimdLevel::avx, SimdLevel::sse2, SimdLevel::wasmSimd128, SimdLevel::neon })
        if (isSupported (level) && (level != SimdLevel::avx512 || clockSafeFor512BitMultiplies()))
            return level;
    return SimdLevel::scalar;
}

} // namespace brevane
