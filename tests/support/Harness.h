// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "PluginProcessor.h"
#include "Signals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <random>
#include <vector>

namespace testing_support
{

// Whether an X display is there: tests that put windows on it skip without one (`make test`
// runs the suite under a virtual X server).
inline bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// A processor set up the way a host would: main buses enabled for the given layout, prepared.
struct ProcessorHarness
{
    BrevaneAudioProcessor processor;
    juce::MidiBuffer midi;
    int numInputs;
    int numOutputs;

    ProcessorHarness (int inputs, double rate, int outputs = 2, int maxBlock = 512)
        : numInputs (inputs), numOutputs (outputs)
    {
        processor.setPlayConfigDetails (inputs, outputs, rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
    }

    void setAmount (float v) { processor.amountParam->setValue (v); }

    // Runs one block over in[.][offset .. offset+n) and returns the buffer's channels.
    Channels run (const Channels& in, int offset, int n)
    {
        const int channels = juce::jmax (numInputs, numOutputs);
        juce::AudioBuffer<float> buffer (channels, juce::jmax (n, 0));
        buffer.clear();
        for (int ch = 0; ch < numInputs; ++ch)
            if (n > 0)
                buffer.copyFrom (ch, 0, in[static_cast<size_t> (ch)].data() + offset, n);
        // host garbage in the output-only channels must not survive
        for (int ch = numInputs; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, 12345.0f);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);
        processor.processBlock (view, midi);
        Channels out (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (juce::jmax (n, 0))));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t> (ch)][static_cast<size_t> (i)] = view.getSample (ch, i);
        return out;
    }
};

} // namespace testing_support
