// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PluginProcessor.h"

#include "PluginEditor.h"

#include <cstdint>
#include <cstring>

namespace
{
QuonParamFloat::Options amountOptions()
{
    QuonParamFloat::Options o;
    o.parameterID = "Amount";
    o.name = "Amount";
    o.label = "Amount";
    return o;
}
} // namespace

BrevaneAudioProcessor::BrevaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), false))
{
    auto param = std::make_unique<QuonParamFloat> (amountOptions());
    amountParam = param.get();
    addParameter (param.release());
}

BrevaneAudioProcessor::~BrevaneAudioProcessor() = default;

const juce::String BrevaneAudioProcessor::getName() const { return "Brevane"; }

void BrevaneAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Delay lines and the phase network keep their state across rate changes.
    engine.prepare (sampleRate);
}

void BrevaneAudioProcessor::releaseResources() {}

void BrevaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Silence decays the all-pass state into subnormals, which would slow every later block.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int numInputs = juce::jmin (getTotalNumInputChannels(), numChannels);
    const int numOutputs = juce::jmin (getTotalNumOutputChannels(), numChannels);

    for (int ch = numInputs; ch < numOutputs; ++ch)
        buffer.clear (ch, 0, numSamples);

    engine.setAmount (amountParam->get());

    if (numSamples <= 0 || numInputs < 1 || numChannels < 2)
        return;

    const float* inL = buffer.getReadPointer (0);
    const float* inR = buffer.getReadPointer (numInputs - 1);
    engine.process (inL, inR, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

double BrevaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrevaneAudioProcessor::acceptsMidi() const { return false; }
bool BrevaneAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* BrevaneAudioProcessor::createEditor() { return new BrevaneAudioProcessorEditor (*this); }
bool BrevaneAudioProcessor::hasEditor() const { return true; }

int BrevaneAudioProcessor::getNumPrograms() { return 1; }
int BrevaneAudioProcessor::getCurrentProgram() { return 0; }
void BrevaneAudioProcessor::setCurrentProgram (int) {}

// The one program has no name, which is what VST2 hosts are given. VST3 hosts are shown it in a
// program list, and a listed program must have a name: that build calls it "Default".
const juce::String BrevaneAudioProcessor::getProgramName (int)
{
    return wrapperType == wrapperType_VST3 ? juce::String ("Default") : juce::String();
}

void BrevaneAudioProcessor::changeProgramName (int, const juce::String&) {}

// The state is the parameter's value alone: its float bits as one little-endian 32-bit integer.
void BrevaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const float value = amountParam->get();
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);

    // Writes from offset 0 and trims the block to what was written when the stream goes.
    juce::MemoryOutputStream stream (destData, false);
    stream.writeInt (static_cast<int> (bits));
}

void BrevaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size or no data reads as empty; fewer than 4 bytes read as 0.
    const auto size = data != nullptr && sizeInBytes > 0 ? static_cast<size_t> (sizeInBytes) : size_t { 0 };
    juce::MemoryInputStream stream (data, size, false);
    const auto bits = static_cast<std::uint32_t> (stream.readInt());

    float value;
    std::memcpy (&value, &bits, sizeof value);

    // Keep what the engine could not use out of the parameter too, so hosts and the editor never
    // show a value the plug-in does not run with: NaN becomes 0, the rest is pulled into 0..1.
    amountParam->setAndNotifyOnce (static_cast<float> (brevane::WideningEngine::guardAmount (value)));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new BrevaneAudioProcessor(); }
