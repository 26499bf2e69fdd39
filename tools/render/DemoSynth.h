// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The demo clip's synthesis in plain C++, so that the renderer and the browser page (the same
// code compiled to WebAssembly) make the very same samples.

#pragma once

#include <cstdint>
#include <vector>

namespace brevane::render
{

constexpr double demoClipRate = 48000.0;
constexpr int demoClipLength = 192000; // four seconds

// A few seconds of plucked notes over a simple beat, mono. The same every time.
std::vector<float> synthesiseDemoSamples();

// The framework's linear congruential generator (48-bit state), reproduced so the demo's noise
// does not depend on the framework.
struct DemoRandom
{
    std::int64_t seed;

    int nextInt() noexcept
    {
        seed =
            static_cast<std::int64_t> (((static_cast<std::uint64_t> (seed) * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
        return static_cast<int> (seed >> 16);
    }

    float nextFloat() noexcept
    {
        const auto result =
            static_cast<float> (static_cast<std::uint32_t> (nextInt())) / (static_cast<float> (UINT32_MAX) + 1.0f);
        return result == 1.0f ? 1.0f - 1.1920929e-07f : result;
    }
};

} // namespace brevane::render
