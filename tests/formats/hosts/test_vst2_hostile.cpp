// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built VST2 ABI plug-in under hosts that do what hosts should not (or rarely) do: blocks of
// any size up to 8192 whatever effSetBlockSize said, rate changes from 8 kHz to 384 kHz, the
// plug-in switched on again while on, processing before it was ever switched on, chunks saved
// and restored while the audio thread runs, 64 effects processing at once, and non-finite input.
// Wherever the outcome is defined, every sample is compared with the reference model.

#include "support/ConcurrentPlay.h"
#include "support/HostScenarios.h"
#include "support/ReferenceWidener.h"

#include "hosts/Vst2Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace vst2_host;

namespace
{
// One effect played by a host, stereo, the model playing along. `inPlace` hands the plug-in the
// same buffers for input and output, as many hosts do.
class Session
{
public:
    explicit Session (std::uint32_t seed, bool inPlaceBuffers = false) : rng (seed), inPlace (inPlaceBuffers)
    {
        if (fx.effect != nullptr)
            fx.open();
    }

    bool loaded() const { return fx.effect != nullptr; }

    // Switches the effect on at a rate and block size; with `switchOffFirst` false the host
    // switches it on again while it is on.
    void start (float rate, int blockSize, bool switchOffFirst = true)
    {
        if (switchOffFirst)
            fx.call (effMainsChanged, 0, 0);
        fx.start (rate, blockSize);
        model.prepare (rate);
    }

    void setAmount (float v)
    {
        fx.effect->setParameter (fx.effect, 0, v);
        value = v;
    }

    testing::AssertionResult play (int n, float bad = 0.0f, int badFrom = -1)
    {
        const auto in = noise (2, n, static_cast<std::uint32_t> (rng()));
        // Never a null channel, not even for an empty block.
        Channels io (2, std::vector<float> (static_cast<size_t> (n + 1)));
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (in[ch].begin(), in[ch].end(), io[ch].begin());
        if (badFrom >= 0)
            for (auto& ch : io)
                for (int i = badFrom; i < n; ++i)
                    ch[static_cast<size_t> (i)] = bad;

        Channels out (2, std::vector<float> (static_cast<size_t> (n + 1), 12345.0f));
        float* inputs[2] = { io[0].data(), io[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        fx.effect->processReplacing (fx.effect, inputs, inPlace ? inputs : outputs, n);
        lastOutput = inPlace ? io : out;
        for (auto& ch : lastOutput)
            ch.resize (static_cast<size_t> (n));

        Channels expected;
        model.block (in, expected, n, value);
        if (badFrom >= 0 && ! std::isfinite (bad))
        {
            model.startNetworkAfresh();
            return testing::AssertionSuccess();
        }
        return testing_support::sameAsModel (lastOutput, expected, n);
    }

    bool outputIsFinite() const { return testing_support::allFinite (lastOutput); }
    double outputRms() const { return testing_support::rms (lastOutput); }

    Vst2Effect fx;
    std::mt19937 rng;
    bool inPlace;
    reference::Widener model;
    float value = 0.0f;
    Channels lastOutput;
};
} // namespace

// Blocks from 0 to 8192 samples, most of them longer than announced, at rates from 1 Hz to
// 6.144 MHz (an oversampling container's), switched on again while on, with separate and with
// shared (in-place) buffers, and Amount moving: the output is the engine's, sample for sample.
TEST (Vst2HostileHost, AnyBlockSizeAndRateGivesTheEnginesOutput)
{
    for (bool inPlace : { false, true })
    {
        Session host (101u, inPlace);
        ASSERT_TRUE (host.loaded());
        const float rates[] = { 8000.0f,  384000.0f,  1.0f,     44100.0f,  2.0e6f,   11025.0f, 1.536e6f,
                                192000.0f, 6.144e6f, 22050.0f, 3.072e6f, 352800.0f, 96000.0f };
        const int announced[] = { 64, 1, 512, 4096, 32, 8192, 256, 1024, 4096, 16, 8192, 512, 128 };
        static_assert (std::size (rates) == std::size (announced));
        std::mt19937 rng (7u);
        for (size_t segment = 0; segment < std::size (rates); ++segment)
        {
            host.start (rates[segment], announced[segment], segment % 3 == 2);
            const int sizes[] = { 0, 8192, announced[segment] + 1, static_cast<int> (rng() % 8193u), 1,
                                  static_cast<int> (rng() % 8193u) };
            for (int n : sizes)
            {
                if (n > 0 && rng() % 2u == 0u)
                    host.setAmount (static_cast<float> (rng() % 1001u) / 1000.0f);
                ASSERT_TRUE (host.play (n)) << "rate " << rates[segment] << ", announced " << announced[segment]
                                            << (inPlace ? ", in place" : "");
            }
        }
    }
}

// Processing before the effect was ever switched on, and after the host switched it off (having
// processed before): nothing crashes, the output is finite, and it plays normally once the host
// switches it on. (Left to the framework's wrapper alone, the second case writes through the
// channel table it freed on switching off: our entry point's guard switches the effect on first.)
TEST (Vst2HostileHost, ProcessingWhileSwitchedOff)
{
    Session host (202u);
    ASSERT_TRUE (host.loaded());
    host.setAmount (0.6f);
    for (int n : { 256, 0, 8192, 1 })
    {
        static_cast<void> (host.play (n));
        EXPECT_TRUE (host.outputIsFinite()) << "never switched on, " << n;
    }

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

// NaN or infinite input, a whole block or from one sample on: the blocks after it are finite,
// not silent, and exactly what a fresh network would give.
TEST (Vst2HostileHost, RecoversFromNonFiniteInput)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float value : bad)
        for (int from : { 0, 255 })
        {
            Session host (303u);
            ASSERT_TRUE (host.loaded());
            host.start (48000.0f, 256);
            testing_support::expectRecoveryFromBadInput (host, value, from);
            ASSERT_FALSE (HasFatalFailure());
        }
}

// Chunks set and read while the audio thread plays: each set chunk reads back byte for byte, as
// bank and as program chunk.
TEST (Vst2HostileHost, ChunksSurviveWhileProcessing)
{
    Session host (404u);
    ASSERT_TRUE (host.loaded());
    host.start (48000.0f, 1024);
    auto* effect = host.fx.effect;

    std::atomic<bool> stop { false };
    std::atomic<int> blocksPlayed { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        std::mt19937 rng (5u);
        const auto in = noise (2, 1024, 6u);
        Channels out (2, std::vector<float> (1024));
        while (! stop.load())
        {
            const int n = static_cast<int> (rng() % 1025u);
            Channels io = in;
            float* inputs[2] = { io[0].data(), io[1].data() };
            float* outputs[2] = { out[0].data(), out[1].data() };
            effect->processReplacing (effect, inputs, outputs, n);
            for (const auto& ch : out)
                for (int i = 0; i < n; ++i)
                    nonFinite += std::isfinite (ch[static_cast<size_t> (i)]) ? 0 : 1;
            ++blocksPlayed;
        }
    });

    const float values[] = { 0.0f, 1.0f, 0.25f, 0.5f, 0.7f, 0.123456f, 0.999f, 1.0e-30f };
    for (int round = 0; round < 200; ++round)
    {
        const float v = values[static_cast<size_t> (round) % std::size (values)];
        std::uint8_t bytes[4];
        std::memcpy (bytes, &v, 4); // little-endian machine
        host.fx.call (effSetChunk, round % 2, 4, bytes);
        // let the audio thread play at least one block with it
        for (const int target = blocksPlayed.load() + 1; blocksPlayed.load() < target;)
            std::this_thread::yield();
        for (int index : { 0, 1 })
            EXPECT_EQ (host.fx.chunk (index), std::vector<std::uint8_t> (bytes, bytes + 4))
                << "round " << round << ", value " << v;
        EXPECT_EQ (effect->getParameter (effect, 0), v);
    }
    stop = true;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GE (blocksPlayed.load(), 200);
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

// 64 effects from the one loaded library, eight audio threads each playing eight of them at
// once, each with its own Amount and input: every one gives exactly the engine's output.
TEST (Vst2HostileHost, SixtyFourEffectsProcessAtOnce)
{
    constexpr int numEffects = 64, numThreads = 8, blocks = 12;
    std::vector<std::unique_ptr<Session>> hosts;
    for (int i = 0; i < numEffects; ++i)
    {
        hosts.push_back (std::make_unique<Session> (1000u + static_cast<std::uint32_t> (i), i % 3 == 0));
        ASSERT_TRUE (hosts.back()->loaded()) << i;
        hosts.back()->start (i % 2 == 0 ? 48000.0f : 96000.0f, 512);
        hosts.back()->setAmount (static_cast<float> (i) / (numEffects - 1));
    }

    const auto failures = testing_support::playFromThreads (numEffects, numThreads, blocks, "effect", [&] (int i, int n) {
        return hosts[static_cast<size_t> (i)]->play (n);
    });
    for (const auto& failure : failures)
        EXPECT_TRUE (failure.empty()) << failure;
}
