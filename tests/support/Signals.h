// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Test signals and the checks made on plug-in output, with no framework dependency, so that the
// VST2 host programs (which do not link the framework) share them with the in-process tests.

#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace testing_support
{

using Channels = std::vector<std::vector<float>>;

inline bool sameBits (float a, float b)
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, 4);
    std::memcpy (&y, &b, 4);
    return x == y;
}

inline Channels noise (int channels, int length, std::uint32_t seed, float level = 0.9f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    Channels c (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
    for (auto& ch : c)
        for (auto& s : ch)
            s = dist (rng);
    return c;
}

// The first n samples of every channel carry exactly the expected bits; else where they do not.
inline testing::AssertionResult sameAsModel (const Channels& output, const Channels& expected, int n)
{
    for (size_t ch = 0; ch < output.size(); ++ch)
        for (size_t i = 0; i < static_cast<size_t> (std::max (n, 0)); ++i)
            if (! sameBits (output[ch][i], expected[ch][i]))
                return testing::AssertionFailure() << "block of " << n << ": channel " << ch << " sample " << i << " is "
                                                   << output[ch][i] << ", the engine gives " << expected[ch][i];
    return testing::AssertionSuccess();
}

inline bool allFinite (const Channels& channels)
{
    for (const auto& ch : channels)
        for (float v : ch)
            if (! std::isfinite (v))
                return false;
    return true;
}

inline double rms (const Channels& channels)
{
    double sum = 0.0;
    size_t count = 0;
    for (const auto& ch : channels)
        for (float v : ch)
        {
            sum += static_cast<double> (v) * v;
            ++count;
        }
    return count > 0 ? std::sqrt (sum / static_cast<double> (count)) : 0.0;
}

} // namespace testing_support
