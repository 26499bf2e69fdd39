// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Every built plug-in under hosts that do what hosts should not (or rarely) do, one table of
// scenarios over every format through a small adapter per format (careless/): blocks of any size
// up to 8192 whatever was announced, rates from 1 Hz to 6.144 MHz, prepared again while prepared,
// processing before the first prepare, state saved and restored while the audio thread runs, 64
// instances processing at once, and non-finite input. Wherever the outcome is defined, every
// sample is compared with the reference model of the engine. What only one format can meet (its
// buffers, ports, events, opcodes) is that format's own test.

#include "formats/careless/CarelessHost.h"

#include "support/ConcurrentPlay.h"
#include "support/HostScenarios.h"
#include "support/ReferenceWidener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>

using careless::Format;
using careless::Host;

namespace
{
const Format formats[] = {
    { "Vst3", &careless::openVst3, true, true },
#if BREVANE_CARELESS_VST2
    { "Vst2", &careless::openVst2, true, true },
    { "Vst2InPlace", &careless::openVst2InPlace, true, true },
#endif
#if BREVANE_CARELESS_LV2
    { "Lv2", &careless::openLv2, false, false },
#endif
    { "Clap", &careless::openClap, false, false },
};

class CarelessHost : public testing::TestWithParam<Format>
{
protected:
    static std::unique_ptr<Host> open (double rate, std::uint32_t seed) { return GetParam().open (rate, seed); }
};
} // namespace

// Blocks from 0 to 8192 samples, most of them longer than announced, at rates from 1 Hz to
// 6.144 MHz (an oversampling container's), prepared again with and without a stop between (once
// at the same rate), and Amount moving: the output is the engine's, sample for sample.
TEST_P (CarelessHost, AnyBlockSizeAndRateGivesTheEnginesOutput)
{
    const double rates[] = { 8000.0,  384000.0, 1.0,      44100.0,  2.0e6,   11025.0, 1.536e6, 192000.0,
                             6.144e6, 22050.0,  3.072e6,  352800.0, 96000.0, 96000.0, 8000.0,  48000.0 };
    const int announced[] = { 64, 1, 512, 4096, 32, 8192, 256, 1024, 4096, 16, 8192, 512, 2048, 2048, 128, 16 };
    static_assert (std::size (rates) == std::size (announced));

    auto host = open (rates[0], 101u);
    ASSERT_TRUE (host->ok());
    std::mt19937 rng (7u);
    for (size_t segment = 0; segment < std::size (rates); ++segment)
    {
        if (segment % 3 == 2)
            host->stop(); // otherwise prepared again while prepared
        host->prepare (rates[segment], announced[segment]);
        ASSERT_TRUE (host->ok()) << rates[segment];
        const int sizes[] = { 0, 8192, announced[segment] + 1, static_cast<int> (rng() % 8193u), 1,
                              static_cast<int> (rng() % 8193u), 0, static_cast<int> (rng() % 8193u) };
        for (int n : sizes)
        {
            if (n > 0 && rng() % 2u == 0u)
                host->setAmount (static_cast<float> (rng() % 1001u) / 1000.0f);
            ASSERT_TRUE (host->play (n)) << "rate " << rates[segment] << ", announced " << announced[segment];
        }
    }
    host->stop();
}

// A host that processes before it ever prepares: nothing crashes, the output is finite, and the
// instance plays normally once prepared.
TEST_P (CarelessHost, ProcessingBeforePrepare)
{
    if (! GetParam().processesBeforePrepare)
        GTEST_SKIP() << GetParam().name << " forbids processing an instance the host has not started";

    auto host = open (44100.0, 202u);
    ASSERT_TRUE (host->ok());
    host->setAmount (0.6f);
    for (int n : { 256, 0, 8192, 1 })
    {
        static_cast<void> (host->play (n)); // undefined by the formats: only survival is asked
        EXPECT_TRUE (host->outputIsFinite()) << n;
    }

    host->prepare (44100.0, 512);
    host->restartModel (44100.0);
    testing_support::expectSoundBlocks (*host);
    host->stop();
}

// NaN or infinite input, a whole block or from one sample on: the blocks after it are finite,
// not silent, and exactly what a fresh network would give. (What must hold is finite output
// within the delay line's length of finite input; the engine gives it from the next block on.)
TEST_P (CarelessHost, RecoversFromNonFiniteInput)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (float value : bad)
        for (int from : { 0, 255 })
        {
            auto host = open (48000.0, 303u);
            ASSERT_TRUE (host->ok());
            host->prepare (48000.0, 256);
            testing_support::expectRecoveryFromBadInput (*host, value, from);
            ASSERT_FALSE (HasFatalFailure());
            host->stop();
        }
}

// The host saves and restores while its audio thread plays: each restored state reads back byte
// for byte, with the value it carries.
TEST_P (CarelessHost, StateSurvivesSaveAndRestoreWhileProcessing)
{
    if (! GetParam().savesState)
        GTEST_SKIP() << GetParam().name << ": the host keeps Amount itself, or the state has its own test";

    // The states to restore, each saved by a host from an instance that played with the value.
    const float values[] = { 0.0f, 1.0f, 0.25f, 0.5f, 0.7f, 0.123456f, 0.999f, 0.001f, 1.0e-30f };
    std::vector<std::vector<std::uint8_t>> states;
    {
        auto source = open (48000.0, 404u);
        ASSERT_TRUE (source->ok());
        source->prepare (48000.0, 256);
        for (float v : values)
        {
            source->setAmount (v);
            static_cast<void> (source->play (256));
            states.push_back (source->saveState());
            ASSERT_FALSE (states.back().empty()) << v;
        }
        source->stop();
    }

    auto host = open (48000.0, 405u);
    ASSERT_TRUE (host->ok());
    host->prepare (48000.0, 1024);

    std::atomic<bool> stop { false };
    std::atomic<int> blocksPlayed { 0 }, nonFinite { 0 };
    std::thread audio ([&] {
        std::mt19937 rng (5u);
        const auto in = testing_support::noise (2, 1024, 6u);
        while (! stop.load())
        {
            nonFinite += host->processOnly (in, static_cast<int> (rng() % 1025u));
            ++blocksPlayed;
        }
    });

    // A restore may reach the plug-in only with its next block: the audio thread finishes a few
    // more before the host reads back.
    auto letItPlay = [&] {
        const int target = blocksPlayed.load() + 3;
        while (blocksPlayed.load() < target)
            std::this_thread::yield();
    };

    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round)
    {
        const auto k = static_cast<size_t> (round * 5 + 3) % states.size();
        host->restoreState (states[k]);
        letItPlay();
        EXPECT_EQ (host->saveState(), states[k]) << "round " << round << ", value " << values[k];
        EXPECT_EQ (host->amount(), values[k]) << "round " << round;
    }
    stop = true;
    audio.join();
    host->stop();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocksPlayed.load(), rounds * 3);
}

// 64 instances in one process, eight audio threads each playing eight of them at once, each
// instance with its own Amount, rate and input: every instance gives exactly the engine's output,
// so nothing is shared between them.
TEST_P (CarelessHost, SixtyFourInstancesProcessAtOnce)
{
    constexpr int numInstances = 64, numThreads = 8, blocks = 12;
    std::vector<std::unique_ptr<Host>> hosts;
    for (int i = 0; i < numInstances; ++i)
    {
        const double rate = i % 2 == 0 ? 48000.0 : 96000.0;
        hosts.push_back (open (rate, 1000u + static_cast<std::uint32_t> (i)));
        ASSERT_TRUE (hosts.back()->ok()) << i;
        hosts.back()->prepare (rate, 512);
        hosts.back()->setAmount (static_cast<float> (i) / (numInstances - 1));
    }

    const auto failures = testing_support::playFromThreads (numInstances, numThreads, blocks, "instance", [&] (int i, int n) {
        return hosts[static_cast<size_t> (i)]->play (n);
    });
    for (const auto& failure : failures)
        EXPECT_TRUE (failure.empty()) << failure;
    for (auto& h : hosts)
        h->stop();
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, CarelessHost, testing::ValuesIn (formats),
                          [] (const testing::TestParamInfo<Format>& format) { return std::string (format.param.name); });
