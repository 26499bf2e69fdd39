// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine kernel compiled for AVX2; built with -mavx2, and only called where the CPU has it.

#include "WideningKernels.h"

#if BREVANE_X86_KERNELS

    #include "WideningKernelAvxImpl.h"

namespace brevane::kernels
{
bool processAvx2 (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL, float* outR,
                  int numSamples)
{
    return processBlock<Avx> (e, lineL, lineR, inL, inR, outL, outR, numSamples);
}
} // namespace brevane::kernels

#endif
