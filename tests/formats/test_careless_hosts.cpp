// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built VST3 plug-in under hosts that do what hosts should not (or rarely) do: blocks
// of any size up to 8192 whatever they announced, rate changes from 1 Hz to 6.144 MHz, a second
// prepareToPlay with no releaseResources between, processing before the first prepareToPlay,
// state saved and restored while the audio thread runs, 64 instances processing at once, and
// non-finite input. Wherever the outcome is defined, every sample is compared with the reference
// model of the engine. (The VST2 build gets the same treatment from our own host,
// tests/hosts/test_vst2_hostile.cpp, and the LV2 plug-in from lilv, tests/lv2.)

#include "support/BuiltPlugins.h"
#include "support/Harness.h"
#include "support/ConcurrentPlay.h"
#include "support/HostScenarios.h"
#include "support/ReferenceWidener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <thread>

using testing_support::Channels;
using testing_support::LoadedPlugin;

namespace
{
struct Format
{
    const char* name;
    LoadedPlugin (*load) (double rate, int blockSize);
    // The framework's VST3 wrapper (7.0.5) copies each block's input into a buffer sized for the
    // block size the host announced in setupProcessing, so a longer block overruns that buffer
    // (a heap overflow in ClientBufferMapperData::setUpInputChannels, juce_VST3Common.h). VST3
    // forbids hosts such blocks; here they stay within what was announced.
    bool blocksWithinAnnouncedSize;

    friend void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }
};

LoadedPlugin loadVst3 (double rate, int blockSize) { return testing_support::loadVst3 (rate, blockSize); }

// A host playing one instance, stereo in and out, and the model playing along.
class Session
{
public:
    Session (juce::AudioPluginInstance& p, const Format& f, std::uint32_t seed)
        : plugin (p), capBlocks (f.blocksWithinAnnouncedSize), rng (seed)
    {
        EXPECT_TRUE (plugin.setBusesLayout (testing_support::stereoOutLayout()));
        amount = testing_support::amountOf (plugin);
        EXPECT_NE (amount, nullptr);
    }

    void prepare (double rate, int announcedSize)
    {
        announced = announcedSize;
        plugin.prepareToPlay (rate, announced);
        model.prepare (rate);
    }

    // As a host's automation does; the engine reads it at its next block.
    void setAmount (float v)
    {
        amount->setValue (v);
        value = v;
    }

    // Plays n samples of noise through the plug-in and the model. A `bad` value, when given, is
    // put into the input at `badFrom` and every later sample of the block (when it is NaN or an
    // infinity the outcome of that block is not compared; the model then starts its network
    // afresh, as the engine does).
    testing::AssertionResult play (int n, float bad = 0.0f, int badFrom = -1)
    {
        if (capBlocks)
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
        plugin.processBlock (view, midi);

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

    bool outputIsFinite() const { return testing_support::allFinite (lastOutput); }
    double outputRms() const { return testing_support::rms (lastOutput); }

    juce::AudioPluginInstance& plugin;
    juce::AudioProcessorParameter* amount = nullptr;
    const bool capBlocks;
    int announced = 256; // the block size the instance was created with, until prepareToPlay
    std::mt19937 rng;
    reference::Widener model;
    float value = 0.0f;
    Channels lastOutput;
};

class HostileHost : public testing::TestWithParam<Format>
{
protected:
    LoadedPlugin load (double rate = 48000.0, int blockSize = 256) const { return GetParam().load (rate, blockSize); }
};
} // namespace

// Blocks from 0 to 8192 samples, most of them longer than announced, at rates from 1 Hz to
// 6.144 MHz (an oversampling container's), with prepareToPlay called again without
// releaseResources, and Amount moving: the output is the engine's, sample for sample.
TEST_P (HostileHost, AnyBlockSizeAndRateGivesTheEnginesOutput)
{
    auto loaded = load();
    ASSERT_NE (loaded.instance, nullptr);
    Session host (*loaded.instance, GetParam(), 101u);
    ASSERT_NE (host.amount, nullptr);

    const double rates[] = { 8000.0,  384000.0, 1.0,      44100.0, 2.0e6,    11025.0, 1.536e6, 192000.0,
                             6.144e6, 22050.0,  3.072e6, 352800.0, 96000.0, 8000.0,  48000.0 };
    const int announced[] = { 64, 1, 512, 4096, 32, 8192, 256, 1024, 4096, 16, 8192, 512, 2048, 128, 16 };
    static_assert (std::size (rates) == std::size (announced));
    std::mt19937 rng (7u);
    for (size_t segment = 0; segment < std::size (rates); ++segment)
    {
        if (segment % 3 == 2)
            loaded.instance->releaseResources(); // otherwise prepared again while prepared
        host.prepare (rates[segment], announced[segment]);
        const int sizes[] = { 0, 8192, announced[segment] + 1, static_cast<int> (rng() % 8193u), 1,
                              static_cast<int> (rng() % 8193u), 0, static_cast<int> (rng() % 8193u) };
        for (int n : sizes)
        {
            if (n > 0 && rng() % 2u == 0u)
                host.setAmount (static_cast<float> (rng() % 1001u) / 1000.0f);
            ASSERT_TRUE (host.play (n)) << "rate " << rates[segment] << ", announced " << announced[segment];
        }
    }
    loaded.instance->releaseResources();
}

// A host that processes before it ever prepares: nothing crashes, the output is finite, and the
// instance plays normally once prepared.
TEST_P (HostileHost, ProcessingBeforePrepareToPlay)
{
    auto loaded = load();
    ASSERT_NE (loaded.instance, nullptr);
    Session host (*loaded.instance, GetParam(), 202u);
    ASSERT_NE (host.amount, nullptr);
    host.setAmount (0.6f);
    for (int n : { 256, 0, 8192, 1 })
    {
        static_cast<void> (host.play (n)); // undefined by the formats: only survival is asked
        EXPECT_TRUE (host.outputIsFinite()) << n;
    }

    host.prepare (44100.0, 512);
    host.model = reference::Widener {}; // what the unprepared blocks left is the plug-in's business
    host.model.prepare (44100.0);
    testing_support::expectSoundBlocks (host);
}

// NaN or infinite input, a whole block or from one sample on: the blocks after it are finite,
// not silent, and exactly what a fresh network would give. (What must hold is finite output
// within the delay line's length of finite input; the engine gives it from the next block on.)
TEST_P (HostileHost, RecoversFromNonFiniteInput)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float value : bad)
        for (int from : { 0, 255 })
        {
            auto loaded = load();
            ASSERT_NE (loaded.instance, nullptr);
            Session host (*loaded.instance, GetParam(), 303u);
            ASSERT_NE (host.amount, nullptr);
            host.prepare (48000.0, 256);
            testing_support::expectRecoveryFromBadInput (host, value, from);
            ASSERT_FALSE (HasFatalFailure());
            loaded.instance->releaseResources();
        }
}

// The host saves and restores while its audio thread plays: each restored state reads back byte
// for byte, with the value it carries.
TEST_P (HostileHost, StateSurvivesSaveAndRestoreWhileProcessing)
{
    // The states to restore, each saved by a host from an instance that played with the value.
    const float values[] = { 0.0f, 1.0f, 0.25f, 0.5f, 0.7f, 0.123456f, 0.999f, 0.001f };
    std::vector<juce::MemoryBlock> states;
    {
        auto source = load();
        ASSERT_NE (source.instance, nullptr);
        Session host (*source.instance, GetParam(), 404u);
        ASSERT_NE (host.amount, nullptr);
        host.prepare (48000.0, 256);
        for (float v : values)
        {
            host.setAmount (v);
            static_cast<void> (host.play (256));
            states.emplace_back();
            source.instance->getStateInformation (states.back());
        }
    }

    auto loaded = load();
    ASSERT_NE (loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    ASSERT_TRUE (plugin.setBusesLayout (testing_support::stereoOutLayout()));
    plugin.prepareToPlay (48000.0, 1024);
    auto* amount = testing_support::amountOf (plugin);
    ASSERT_NE (amount, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksPlayed { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        std::mt19937 rng (5u);
        const auto in = testing_support::noise (2, 1024, 6u);
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            const int n = static_cast<int> (rng() % 1025u);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, in[static_cast<size_t> (ch)].data(), 1024);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            plugin.processBlock (view, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    nonFinite += std::isfinite (view.getSample (ch, i)) ? 0 : 1;
            ++blocksPlayed;
        }
    });

    // Waits until the audio thread has finished a few more blocks: a restore may reach the
    // plug-in only with its next block.
    auto letItPlay = [&] {
        const int target = blocksPlayed.load() + 3;
        while (blocksPlayed.load() < target)
            std::this_thread::yield();
    };

    for (int round = 0; round < 40; ++round)
    {
        const auto k = static_cast<size_t> (round * 5 + 3) % states.size();
        plugin.setStateInformation (states[k].getData(), static_cast<int> (states[k].getSize()));
        letItPlay();
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        EXPECT_EQ (saved, states[k]) << "round " << round << ", value " << values[k];
        EXPECT_EQ (amount->getValue(), values[k]) << "round " << round;
    }
    stop = true;
    audio.join();
    plugin.releaseResources();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocksPlayed.load(), 40 * 3);
}

// 64 instances in one process, eight audio threads each playing eight of them at once, each
// instance with its own Amount and input: every instance gives exactly the engine's output, so
// nothing is shared between them.
TEST_P (HostileHost, SixtyFourInstancesProcessAtOnce)
{
    constexpr int numInstances = 64, numThreads = 8, blocks = 12;
    std::vector<LoadedPlugin> loaded;
    std::vector<std::unique_ptr<Session>> hosts;
    for (int i = 0; i < numInstances; ++i)
    {
        loaded.push_back (load());
        ASSERT_NE (loaded.back().instance, nullptr) << i;
        hosts.push_back (std::make_unique<Session> (*loaded.back().instance, GetParam(), 1000u + static_cast<std::uint32_t> (i)));
        ASSERT_NE (hosts.back()->amount, nullptr);
        hosts.back()->prepare (i % 2 == 0 ? 48000.0 : 96000.0, 512);
        hosts.back()->setAmount (static_cast<float> (i) / (numInstances - 1));
    }

    const auto failures = testing_support::playFromThreads (numInstances, numThreads, blocks, "instance", [&] (int i, int n) {
        return hosts[static_cast<size_t> (i)]->play (n);
    });
    for (const auto& failure : failures)
        EXPECT_TRUE (failure.empty()) << failure;
    for (auto& l : loaded)
        l.instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, HostileHost,
                          testing::Values (Format { "Vst3", &loadVst3, true }),
                          [] (const testing::TestParamInfo<Format>& format) { return std::string (format.param.name); });
