// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DemoClip.h"

#include <cmath>
#include <vector>

namespace brevane::render
{

juce::AudioBuffer<float> synthesiseDemoClip()
{
    const int length = static_cast<int> (demoSampleRate * 4.0);
    juce::AudioBuffer<float> clip (1, length);
    clip.clear();
    auto* out = clip.getWritePointer (0);

    juce::Random random (20261212);
    const double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 329.63 };
    const int step = length / 16;

    for (int n = 0; n < 16; ++n)
    {
        // Karplus-Strong pluck
        const int period = juce::jmax (2, static_cast<int> (demoSampleRate / notes[n % 8]));
        std::vector<float> ring (static_cast<size_t> (period));
        for (auto& s : ring)
            s = random.nextFloat() * 2.0f - 1.0f;
        const int start = n * step;
        for (int i = 0, k = 0; start + i < length && i < step * 3; ++i, k = (k + 1) % period)
        {
            const int next = (k + 1) % period;
            const float s = ring[static_cast<size_t> (k)];
            ring[static_cast<size_t> (k)] = 0.497f * (s + ring[static_cast<size_t> (next)]);
            out[start + i] += 0.35f * s;
        }

        // kick on every fourth step, hat on the others
        for (int i = 0; i < step && start + i < length; ++i)
        {
            const double t = i / demoSampleRate;
            if (n % 4 == 0)
                out[start + i] += static_cast<float> (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi
                                                                        * (50.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0))
                                                      * std::exp (-t * 12.0));
            else
                out[start + i] += static_cast<float> (0.08 * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-t * 60.0));
        }
    }
    // Leave headroom: widening raises the peaks of the sides.
    clip.applyGain (0.6f / clip.getMagnitude (0, 0, length));
    return clip;
}

} // namespace brevane::render
