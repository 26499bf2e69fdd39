// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DemoSynth.h"

#include <cmath>

namespace brevane::render
{

std::vector<float> synthesiseDemoSamples()
{
    // Every value here is fixed (length, rate, seed, note table and the order of random draws), so
    // each run yields the same samples.
    constexpr int length = demoClipLength;
    constexpr double rate = demoClipRate;
    constexpr double pi = 3.141592653589793238;
    std::vector<float> out (static_cast<size_t> (length), 0.0f);

    // The order of nextFloat calls matters: each note draws its ring noise and then its hat noise.
    // Reordering the draws changes every later note.
    DemoRandom random{ 20261212 };
    const double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 329.63 };
    // 192000 / 16 = 12000 samples per step, a quarter second at 48 kHz. The sixteen steps fill the
    // clip and the eight notes play twice.
    const int step = length / 16;

    for (int n = 0; n < 16; ++n)
    {
        // Karplus-Strong pluck
        const int period = std::max (2, static_cast<int> (rate / notes[n % 8]));
        // The ring holds one period of noise. For 220 Hz, 48000 / 220 truncates to 218 samples;
        // the floor of 2 keeps a next sample to average with.
        std::vector<float> ring (static_cast<size_t> (period));
        for (auto& s : ring)
            s = random.nextFloat() * 2.0f - 1.0f;
        const int start = n * step;
        // A pluck rings for up to three steps, overlapping the next two notes, and is cut off at
        // the clip's end.
        for (int i = 0, k = 0; start + i < length && i < step * 3; ++i, k = (k + 1) % period)
        {
            const int next = (k + 1) % period;
            const float s = ring[static_cast<size_t> (k)];
            // Averaging each sample with its neighbour smooths the ring on every pass. The factor
            // just under a half drains energy, so the note decays.
            ring[static_cast<size_t> (k)] = 0.497f * (s + ring[static_cast<size_t> (next)]);
            out[static_cast<size_t> (start + i)] += 0.35f * s;
        }

        // kick on every fourth step, hat on the others
        for (int i = 0; i < step && start + i < length; ++i)
        {
            const double t = i / rate;
            auto& o = out[static_cast<size_t> (start + i)];
            // The phase integrates a frequency of 50 + 60·e^(−30t) Hz, which falls from 110 Hz at
            // the hit toward 50 Hz under an e^(−12t) envelope.
            if (n % 4 == 0)
                o += static_cast<float> (0.6 *
                                         std::sin (2.0 * pi * (50.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0)) *
                                         std::exp (-t * 12.0));
            else
                o += static_cast<float> (0.08 * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-t * 60.0));
        }
    }

    // Leave headroom: widening raises the peaks of the sides.
    float peak = 0.0f;
    for (float s : out)
        peak = std::max (peak, std::abs (s));
    // The loudest sample becomes ±0.6, whatever level the synthesis reached.
    const float gain = 0.6f / peak;
    if (gain != 1.0f)
        for (auto& s : out)
            s *= gain;
    return out;
}

} // namespace brevane::render
