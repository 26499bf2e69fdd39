// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The careless-host adapter for the built VST3 plug-in, loaded through the framework's hosting
// classes as a host loads it.

#include "formats/careless/CarelessHost.h"

#include "support/BuiltPlugins.h"
#include "support/ReferenceWidener.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace careless
{
namespace
{
class Vst3Host final : public Host
{
public:
    Vst3Host (double rate, std::uint32_t seed) : loaded (testing_support::loadVst3 (rate, 256)), rng (seed)
    {
        if (loaded.instance == nullptr)
            return;
        EXPECT_TRUE (loaded.instance->setBusesLayout (testing_support::stereoOutLayout()));
        parameter = testing_support::amountOf (*loaded.instance);
        EXPECT_NE (parameter, nullptr);
    }

    ~Vst3Host() override
    {
        if (loaded.instance != nullptr)
            loaded.instance->releaseResources();
    }

    bool ok() const override { return loaded.instance != nullptr && parameter != nullptr; }

    void prepare (double rate, int announcedBlockSize) override
    {
        // The framework's VST3 host passes on no prepare that changes nothing for an active
        // instance, so the plug-in (and the model) carry on as they were.
        const bool unchanged = active && rate == preparedRate && announcedBlockSize == announced;
        announced = announcedBlockSize;
        loaded.instance->prepareToPlay (rate, announced);
        if (! unchanged)
            model.prepare (rate);
        preparedRate = rate;
        active = true;
    }

    void stop() override
    {
        loaded.instance->releaseResources();
        active = false;
    }

    void setAmount (float v) override
    {
        parameter->setValue (v);
        value = v;
    }

    testing::AssertionResult play (int n, float bad, int badFrom) override
    {
        // The framework's VST3 wrapper (7.0.5) copies each block's input into a buffer sized for
        // the block size announced in setupProcessing, so a longer block overruns that buffer (a
        // heap overflow in ClientBufferMapperData::setUpInputChannels, juce_VST3Common.h). VST3
        // forbids hosts such blocks; here they stay within what was announced.
        n = std::min (n, announced);
        const auto in = testing_support::noise (2, std::max (n, 0), static_cast<std::uint32_t> (rng()));
        juce::AudioBuffer<float> buffer (2, std::max (n, 1));
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            if (n > 0)
                buffer.copyFrom (ch, 0, in[static_cast<size_t> (ch)].data(), n);
        if (badFrom >= 0)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = badFrom; i < n; ++i)
                    buffer.setSample (ch, i, bad);

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        juce::MidiBuffer midi;
        loaded.instance->processBlock (view, midi);

        Channels expected;
        model.block (in, expected, n, value);
        lastOutput.assign (2, std::vector<float> (static_cast<size_t> (std::max (n, 0))));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                lastOutput[static_cast<size_t> (ch)][static_cast<size_t> (i)] = view.getSample (ch, i);

        if (badFrom >= 0 && ! std::isfinite (bad))
        {
            model.startNetworkAfresh();
            return testing::AssertionSuccess();
        }
        return testing_support::sameAsModel (lastOutput, expected, n);
    }

    bool outputIsFinite() const override { return testing_support::allFinite (lastOutput); }
    double outputRms() const override { return testing_support::rms (lastOutput); }

    void restartModel (double rate) override
    {
        model = reference::Widener {};
        model.prepare (rate);
    }

    std::vector<std::uint8_t> saveState() override
    {
        juce::MemoryBlock state;
        loaded.instance->getStateInformation (state);
        const auto* bytes = static_cast<const std::uint8_t*> (state.getData());
        return { bytes, bytes + state.getSize() };
    }

    void restoreState (const std::vector<std::uint8_t>& state) override
    {
        loaded.instance->setStateInformation (state.data(), static_cast<int> (state.size()));
    }

    float amount() override { return parameter->getValue(); }

    int processOnly (const Channels& input, int n) override
    {
        juce::AudioBuffer<float> buffer (2, std::max (n, 1));
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input[static_cast<size_t> (ch)].data(), n);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        juce::MidiBuffer midi;
        loaded.instance->processBlock (view, midi);
        int nonFinite = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                nonFinite += std::isfinite (view.getSample (ch, i)) ? 0 : 1;
        return nonFinite;
    }

private:
    testing_support::LoadedPlugin loaded;
    juce::AudioProcessorParameter* parameter = nullptr;
    int announced = 256; // the block size the instance was created with, until prepareToPlay
    double preparedRate = 0.0;
    bool active = false;
    std::mt19937 rng;
    reference::Widener model;
    float value = 0.0f;
    Channels lastOutput;
};
} // namespace

std::unique_ptr<Host> openVst3 (double rate, std::uint32_t seed) { return std::make_unique<Vst3Host> (rate, seed); }

} // namespace careless
