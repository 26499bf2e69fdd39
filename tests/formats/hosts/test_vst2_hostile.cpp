// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What only a VST2 host can do wrong: process an effect it switched off, and send rates while the
// effect is on and its audio thread plays. The scenarios every format meets are
// tests/formats/test_careless_hosts.cpp, the VST2 plug-in's among them.

#include "support/HostScenarios.h"
#include "support/ReferenceWidener.h"

#include "formats/hosts/Vst2Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace vst2_host;

namespace
{
// One effect played by a host, stereo, the model playing along.
class Session
{
public:
    explicit Session (std::uint32_t seed) : rng (seed)
    {
        if (fx.effect != nullptr)
            fx.open();
    }

    bool loaded() const { return fx.effect != nullptr; }

    // Switches the effect on at a rate and block size.
    void start (float rate, int blockSize)
    {
        fx.call (effMainsChanged, 0, 0);
        fx.start (rate, blockSize);
        model.prepare (rate);
    }

    void setAmount (float v)
    {
        fx.effect->setParameter (fx.effect, 0, v);
        value = v;
    }

    testing::AssertionResult play (int n)
    {
        const auto in = noise (2, n, static_cast<std::uint32_t> (rng()));
        // Never a null channel, not even for an empty block.
        Channels io (2, std::vector<float> (static_cast<size_t> (n + 1)));
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (in[ch].begin(), in[ch].end(), io[ch].begin());
        Channels out (2, std::vector<float> (static_cast<size_t> (n + 1), 12345.0f));
        float* inputs[2] = { io[0].data(), io[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        fx.effect->processReplacing (fx.effect, inputs, outputs, n);
        lastOutput = out;
        for (auto& ch : lastOutput)
            ch.resize (static_cast<size_t> (n));

        Channels expected;
        model.block (in, expected, n, value);
        return testing_support::sameAsModel (lastOutput, expected, n);
    }

    bool outputIsFinite() const { return testing_support::allFinite (lastOutput); }
    double outputRms() const { return testing_support::rms (lastOutput); }

    Vst2Effect fx;
    std::mt19937 rng;
    reference::Widener model;
    float value = 0.0f;
    Channels lastOutput;
};
} // namespace

// Processing after the host switched the effect off (having processed before): nothing crashes,
// the output is finite, and it plays normally once the host switches it on again. (Left to the
// framework's wrapper alone, this writes through the channel table it freed on switching off: our
// entry point's guard switches the effect on first.) Before it was ever switched on is one of the
// careless-host scenarios (tests/formats/test_careless_hosts.cpp).
TEST (Vst2HostileHost, ProcessingWhileSwitchedOff)
{
    Session host (202u);
    ASSERT_TRUE (host.loaded());
    host.setAmount (0.6f);
    for (int round = 0; round < 3; ++round)
    {
        host.start (44100.0f, 512);
        static_cast<void> (host.play (512));
        host.fx.call (effMainsChanged, 0, 0);
        for (int n : { 512, 4096, 0, 1 })
        {
            static_cast<void> (host.play (n));
            EXPECT_TRUE (host.outputIsFinite()) << "switched off, " << n;
        }
    }

    host.start (44100.0f, 512);
    testing_support::expectSoundBlocks (host);
}

// Rates sent while the effect is on and the audio thread plays: the guard switches the wrapper off
// and on around each, keeping process calls out meanwhile (they play silence). Nothing crashes,
// the output stays finite, and the audio thread never waits.
TEST (Vst2HostileHost, RateChangesWhileProcessing)
{
    Session host (505u);
    ASSERT_TRUE (host.loaded());
    host.setAmount (0.9f);
    host.start (44100.0f, 512);
    auto* effect = host.fx.effect;

    std::atomic<bool> stop { false };
    std::atomic<int> blocksPlayed { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        const auto in = noise (2, 512, 8u);
        Channels out (2, std::vector<float> (512));
        while (! stop.load())
        {
            Channels io = in;
            float* inputs[2] = { io[0].data(), io[1].data() };
            float* outputs[2] = { out[0].data(), out[1].data() };
            effect->processReplacing (effect, inputs, outputs, 512);
            for (const auto& ch : out)
                for (float v : ch)
                    nonFinite += std::isfinite (v) ? 0 : 1;
            ++blocksPlayed;
        }
    });

    // The megahertz rates make the engine grow and shrink its delay lines, which it may do only
    // while no process call runs.
    const float rates[] = { 48000.0f, 96000.0f, 2.0e6f, 44100.0f, 8000.0f, 6.144e6f, 384000.0f, 22050.0f };
    for (int round = 0; round < 120; ++round)
    {
        host.fx.call (effSetSampleRate, 0, 0, nullptr, rates[static_cast<size_t> (round) % std::size (rates)]);
        for (const int target = blocksPlayed.load() + 1; blocksPlayed.load() < target;)
            std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GE (blocksPlayed.load(), 120);
}

