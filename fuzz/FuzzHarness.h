// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What every fuzz target shares: one processor, played the way a host plays it, and the checks
// that the value reaching the engine and the audio coming out stay usable whatever went in.

#pragma once

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace brevane_fuzz
{

// Stops the run the way a sanitizer would, so libFuzzer keeps the input that did it.
[[noreturn]] inline void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.9g)\n", what, value);
    std::abort();
}

inline bool usable (double v) { return std::isfinite (v) && v >= 0.0 && v <= 1.0; }

// The framework's message manager (the width control runs a timer) and a processor prepared as a
// host prepares it, stereo in and out, living for the whole run.
struct Player
{
    static constexpr int maxBlock = 64;

    Player()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, maxBlock);
        processor.prepareToPlay (48000.0, maxBlock);
        for (int i = 0; i < maxBlock; ++i)
        {
            // a fixed pair of tones: something for the network and the delay lines to carry
            const auto t = static_cast<float> (i) / maxBlock;
            input[0][static_cast<size_t> (i)] = 0.5f * std::sin (6.2831853f * 3.0f * t);
            input[1][static_cast<size_t> (i)] = 0.5f * std::cos (6.2831853f * 5.0f * t);
        }
    }

    // One block as a host plays it, after which the engine must run with a usable value and the
    // output must be finite.
    void playAndCheck (int numSamples)
    {
        numSamples = numSamples % (maxBlock + 1);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input[static_cast<size_t> (ch)].data(), maxBlock);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, numSamples);
        processor.processBlock (view, midi);

        const auto& ramp = processor.getEngine().ramp;
        if (! usable (ramp.target))
            fail ("ramp target outside 0..1", ramp.target);
        if (! std::isfinite (ramp.current) || ramp.current < -1.0e-9 || ramp.current > 1.0 + 1.0e-9)
            fail ("running value outside 0..1", ramp.current);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (view.getSample (ch, i)))
                    fail ("output not finite", static_cast<double> (view.getSample (ch, i)));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    BrevaneAudioProcessor processor;
    juce::MidiBuffer midi;
    std::vector<float> input[2] { std::vector<float> (maxBlock), std::vector<float> (maxBlock) };
};

inline std::uint32_t bitsOf (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

} // namespace brevane_fuzz
