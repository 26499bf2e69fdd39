// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built VST3 plug-in, loaded through the framework's own hosting classes the way a host loads
// it: from the files on disk, never through our classes. (The LV2 plug-in, which is our own, is
// hosted through lilv: tests/formats/lv2.)

#include "support/BuiltPlugins.h"
#include "support/Harness.h"
#include "support/ReferenceWidener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

// The VST3 interfaces themselves, from the SDK headers the framework carries.
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

using testing_support::Channels;
using testing_support::noise;
using testing_support::sameBits;
using Set = juce::AudioChannelSet;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

using Loaded = testing_support::LoadedPlugin;

Loaded loadVst3() { return testing_support::loadVst3 (rate, blockSize); }

juce::AudioProcessorParameter* amount (juce::AudioPluginInstance& instance) { return testing_support::amountOf (instance); }

juce::AudioProcessor::BusesLayout stereoLayout (int inputs = 2) { return testing_support::stereoOutLayout (inputs); }

// Plays `blocks` blocks of noise (left and right differ) through the instance with the given main
// input layout, or with the layout it has when `requestLayout` is false, as a host that never asks
// for one plays it, and compares every output sample with the reference model of the engine.
// What it played is appended to `played` when given.
void expectProcessesLikeTheEngine (juce::AudioPluginInstance& instance, int inputs, float value, std::uint32_t seed,
                                   bool requestLayout = true, std::vector<float>* played = nullptr)
{
    if (requestLayout)
    {
        ASSERT_TRUE (instance.setBusesLayout (stereoLayout (inputs)));
    }
    ASSERT_EQ (instance.getMainBusNumInputChannels(), inputs);
    instance.prepareToPlay (rate, blockSize);

    auto* param = amount (instance);
    ASSERT_NE (param, nullptr);
    param->setValue (value);

    constexpr int blocks = 8;
    const auto in = noise (inputs, blocks * blockSize, seed);
    reference::Widener model;
    model.prepare (rate);

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        Channels slice;
        for (int ch = 0; ch < inputs; ++ch)
        {
            const auto* source = in[static_cast<size_t> (ch)].data() + b * blockSize;
            buffer.copyFrom (ch, 0, source, blockSize);
            slice.emplace_back (source, source + blockSize);
        }
        if (inputs == 1)
            buffer.clear (1, 0, blockSize);

        instance.processBlock (buffer, midi);

        Channels expected;
        model.block (slice, expected, blockSize, value);
        int mismatches = 0;
        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
                mismatches += sameBits (buffer.getSample (ch, i), expected[static_cast<size_t> (ch)][static_cast<size_t> (i)]) ? 0 : 1;
        ASSERT_EQ (mismatches, 0) << "block " << b;
        if (played != nullptr)
            for (int ch = 0; ch < 2; ++ch)
                played->insert (played->end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    instance.releaseResources();
}

// One block of silence: hosts play before they save and after they restore.
void playOneBlock (juce::AudioPluginInstance& instance)
{
    ASSERT_TRUE (instance.setBusesLayout (stereoLayout()));
    instance.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    instance.releaseResources();
}

// A host saves the instance's state and restores it into a new one.
void expectStateRoundTrip (Loaded (*loader)())
{
    juce::MemoryBlock state;
    {
        auto source = loader();
        ASSERT_NE (source.instance, nullptr);
        amount (*source.instance)->setValue (0.25f);
        playOneBlock (*source.instance);
        source.instance->getStateInformation (state);
    }
    auto target = loader();
    ASSERT_NE (target.instance, nullptr);
    EXPECT_EQ (amount (*target.instance)->getValue(), 0.0f);
    target.instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    playOneBlock (*target.instance);
    EXPECT_EQ (amount (*target.instance)->getValue(), 0.25f);
}
} // namespace

// Hosts that take a VST3 plug-in's default layout and never ask for another feed it a stereo
// track as it comes: both channels must reach the engine.
TEST (Vst3Plugin, DefaultLayoutIsStereoInStereoOut)
{
    auto loaded = loadVst3();
    ASSERT_NE (loaded.instance, nullptr);
    auto& instance = *loaded.instance;
    EXPECT_EQ (instance.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance.getMainBusNumOutputChannels(), 2);
    expectProcessesLikeTheEngine (instance, 2, 0.7f, 41u, false);

    // and mono in, stereo out is still accepted when a host asks for it
    EXPECT_TRUE (instance.checkBusesLayoutSupported (stereoLayout (1)));
}

TEST (Vst3Plugin, DescribesItself)
{
    auto loaded = loadVst3();
    ASSERT_NE (loaded.instance, nullptr);
    const auto& d = loaded.description;
    EXPECT_EQ (d.name, "Brevane");
    EXPECT_EQ (d.manufacturerName, "Tessarine");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.category, "Fx|Spatial");
    EXPECT_EQ (loaded.instance->getName(), "Brevane");

    auto* param = amount (*loaded.instance);
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getName (100), "Amount");
    EXPECT_TRUE (param->isAutomatable());
    EXPECT_FALSE (param->isDiscrete());
    EXPECT_EQ (param->getValue(), 0.0f);
    param->setValue (0.5f);
    EXPECT_EQ (param->getCurrentValueAsText(), "50.00 %");
    EXPECT_EQ (param->getText (0.25f, 100), "25.00 %");
}

// What a VST3 host (and the standard validator) reads of the programs: the unit interface of the
// plug-in's component lists one program list of one program, which has a name.
TEST (Vst3Plugin, ListsItsProgramByName)
{
    namespace Vst = Steinberg::Vst;
    auto loaded = loadVst3();
    ASSERT_NE (loaded.instance, nullptr);

    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;
    loaded.instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    void* queried = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Vst::IUnitInfo::iid, &queried), Steinberg::kResultOk);
    const auto release = [] (Vst::IUnitInfo* u) { u->release(); };
    const std::unique_ptr<Vst::IUnitInfo, decltype (release)> units (static_cast<Vst::IUnitInfo*> (queried), release);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultOk);
    EXPECT_EQ (root.id, Vst::kRootUnitId);
    EXPECT_EQ (root.programListId, list.id);

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    const juce::CharPointer_UTF16 text (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name));
    EXPECT_EQ (juce::String (text), juce::String ("Default"));
}

TEST (Vst3Plugin, AcceptsTheChannelConfigurationsOnly)
{
    auto loaded = loadVst3();
    ASSERT_NE (loaded.instance, nullptr);

    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (loaded.instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Vst3Plugin, StateRoundTrip)
{
    expectStateRoundTrip (&loadVst3);
}

// BREVANE_VST3_PLAYED names a file to write what was played to (raw 32-bit floats): the Windows
// installer's test compares the installed plug-in's with the Linux build's, bit for bit.
TEST (Vst3Plugin, ProcessesLikeTheEngine)
{
    std::vector<float> played;
    for (int inputs : { 2, 1 })
    {
        auto loaded = loadVst3();
        ASSERT_NE (loaded.instance, nullptr);
        expectProcessesLikeTheEngine (*loaded.instance, inputs, 0.7f, 21u, true, &played);
    }
    const auto record = juce::SystemStats::getEnvironmentVariable ("BREVANE_VST3_PLAYED", {});
    if (record.isNotEmpty())
    {
        juce::File file (record);
        ASSERT_TRUE (file.replaceWithData (played.data(), played.size() * sizeof (float))) << record;
    }
}

// The Standalone application plays the processor through the framework's AudioProcessorPlayer,
// after disabling all but the main buses. No audio device exists here, so the player is driven
// the way the application drives it, by a stand-in device: it enables the main buses with the
// device's channels, and the audio comes out as the engine makes it.
TEST (StandalonePlayer, EnablesTheBusesAndPlays)
{
    struct Device : juce::AudioIODevice
    {
        Device (int ins, int outs) : juce::AudioIODevice ("stand-in", "test"), numIns (ins), numOuts (outs) {}
        juce::StringArray getOutputChannelNames() override { return {}; }
        juce::StringArray getInputChannelNames() override { return {}; }
        juce::Array<double> getAvailableSampleRates() override { return { rate }; }
        juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
        int getDefaultBufferSize() override { return blockSize; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return true; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return true; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return blockSize; }
        double getCurrentSampleRate() override { return rate; }
        int getCurrentBitDepth() override { return 32; }
        juce::BigInteger getActiveOutputChannels() const override { return channels (numOuts); }
        juce::BigInteger getActiveInputChannels() const override { return channels (numIns); }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }
        static juce::BigInteger channels (int n)
        {
            juce::BigInteger b;
            b.setRange (0, n, true);
            return b;
        }
        int numIns, numOuts;
    };

    for (int inputs : { 1, 2 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->disableNonMainBuses();
        processor->setRateAndBufferSizeDetails (44100, 512);
        EXPECT_FALSE (processor->getBus (true, 0)->isEnabled());

        juce::AudioProcessorPlayer player;
        player.setProcessor (processor.get());
        Device device (inputs, 2);
        player.audioDeviceAboutToStart (&device);
        EXPECT_EQ (processor->getTotalNumInputChannels(), inputs);
        EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);

        processor->getParameters()[0]->setValue (0.6f);
        const auto in = noise (inputs, 4 * blockSize, 31u);
        reference::Widener model;
        model.prepare (rate);
        for (int b = 0; b < 4; ++b)
        {
            Channels slice;
            std::vector<const float*> inPointers;
            for (const auto& ch : in)
            {
                slice.emplace_back (ch.begin() + b * blockSize, ch.begin() + (b + 1) * blockSize);
                inPointers.push_back (slice.back().data());
            }
            Channels out (2, std::vector<float> (blockSize));
            float* outPointers[2] = { out[0].data(), out[1].data() };
            player.audioDeviceIOCallbackWithContext (inPointers.data(), inputs, outPointers, 2, blockSize, {});

            Channels expected;
            model.block (slice, expected, blockSize, 0.6f);
            EXPECT_EQ (out, expected) << inputs << " inputs, block " << b;
        }
        player.audioDeviceStopped();
        player.setProcessor (nullptr);
    }
}
