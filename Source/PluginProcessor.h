// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuonParamTypes.h"
#include "WideningEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Owns the one float parameter and the widening engine: each block hands the parameter's value to
// the engine before running it, and the saved state is that value alone.
class BrevaneAudioProcessor : public juce::AudioProcessor
{
public:
    BrevaneAudioProcessor();
    ~BrevaneAudioProcessor() override;

    const juce::String getName() const override;

    // Only the rate reaches the engine; the block size goes unused.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // Clears surplus output channels, then runs channels 0 and 1; a mono input feeds both sides
    // from channel 0, and a buffer with fewer than two channels is returned unchanged.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // One program only, named "Default" in VST3 builds and otherwise unnamed.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Writes four bytes, the float bits as a little-endian integer; restoring turns NaN into 0 and
    // pulls other values into 0..1.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Owned by the framework (registered with addParameter); lives as long as the processor.
    QuonParamFloat* amountParam = nullptr;

    // The engine state, exposed read-only for tests and tools.
    const brevane::WideningEngine& getEngine() const noexcept { return engine; }

private:
    brevane::WideningEngine engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevaneAudioProcessor)
};
