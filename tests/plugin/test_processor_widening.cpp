// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The widening as the plug-in's processor gives it: processBlock's output against the reference
// model, bit for bit, and what the processor adds around the engine (channel layouts, the
// subnormal flush, Amount handed over once per block). The engine alone: tests/engine.

#include "support/Harness.h"
#include "support/ReferenceWidener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{

struct BitExactCase
{
    double rate;
    int inputs;
    std::vector<int> blockPattern; // block sizes, cycled
};

std::string describe (const BitExactCase& c);

[[maybe_unused]] void PrintTo (const BitExactCase& c, std::ostream* os) { *os << describe (c); }

std::string describe (const BitExactCase& c)
{
    std::string s = std::to_string (static_cast<int> (c.rate)) + "Hz_" + (c.inputs == 1 ? "mono" : "stereo") + "_blocks";
    for (int b : c.blockPattern)
        s += "_" + std::to_string (b);
    return s;
}

class ProcessorBitExact : public ::testing::TestWithParam<BitExactCase>
{
};

} // namespace

// Random noise through the processor, random Amount changes between blocks (including values a
// host might send outside 0..1, and NaN), compared bit for bit with the reference. Blocks of 0
// samples (the pattern 0, 33) carry changes too: the processor must hand the engine the new
// target there, as the model takes it, or the ramps that follow differ.
TEST_P (ProcessorBitExact, MatchesReferenceSampleForSample)
{
    const auto& c = GetParam();
    const int total = 24000;
    const auto in = noise (c.inputs, total, static_cast<std::uint32_t> (c.rate) + static_cast<std::uint32_t> (c.inputs));

    ProcessorHarness harness (c.inputs, c.rate);
    reference::Widener ref;
    ref.prepare (c.rate);

    std::mt19937 rng (7u + static_cast<std::uint32_t> (c.blockPattern.front()));
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float oddValues[] = { -0.25f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f };

    float amount = 0.0f;
    size_t blockIndex = 0;
    int changes = 0, changesOnEmptyBlocks = 0;
    for (int pos = 0; pos < total;)
    {
        const int n = std::min (c.blockPattern[blockIndex++ % c.blockPattern.size()], total - pos);
        const double changeChance = std::clamp (n / 2000.0, 0.02, 0.5);
        if (unit (rng) < changeChance)
        {
            amount = (changes % 9 == 8) ? oddValues[(changes / 9) % 5] : unit (rng);
            ++changes;
            changesOnEmptyBlocks += n == 0 ? 1 : 0;
        }
        harness.setAmount (amount);

        const auto out = harness.run (in, pos, n);
        Channels refIn;
        for (const auto& ch : in)
            refIn.emplace_back (ch.begin() + pos, ch.begin() + pos + n);
        Channels refOut;
        ref.block (refIn, refOut, n, amount);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const auto si = static_cast<size_t> (i);
                const auto sc = static_cast<size_t> (ch);
                if (! sameBits (out[sc][si], refOut[sc][si]))
                    FAIL() << "channel " << ch << " sample " << pos + i << ": engine " << out[sc][si] << " reference "
                           << refOut[sc][si] << " (amount " << amount << ")";
            }
        pos += n;
    }
    EXPECT_GT (changes, 2);
    if (c.blockPattern.front() == 0)
    {
        EXPECT_GT (changesOnEmptyBlocks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksLayouts, ProcessorBitExact,
                          ::testing::ValuesIn ([] {
                              std::vector<BitExactCase> cases;
                              for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
                                  for (int inputs : { 1, 2 })
                                      for (auto pattern : std::vector<std::vector<int>> { { 0, 33 }, { 1 }, { 7 }, { 512 }, { 4096 } })
                                          cases.push_back ({ rate, inputs, pattern });
                              return cases;
                          }()),
                          [] (const auto& testInfo) { return describe (testInfo.param); });

TEST (ProcessorWidening, AmountZeroIsTheIdentity)
{
    for (int inputs : { 1, 2 })
    {
        const auto in = noise (inputs, 4096, 99u);
        ProcessorHarness harness (inputs, 48000.0);
        for (int pos = 0; pos < 4096; pos += 512)
        {
            const auto out = harness.run (in, pos, 512);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (sameBits (out[static_cast<size_t> (ch)][static_cast<size_t> (i)],
                                           in[static_cast<size_t> (std::min (ch, inputs - 1))][static_cast<size_t> (pos + i)]))
                        << inputs << " in, channel " << ch << " sample " << pos + i;
        }
    }
}

// A mono source feeds both paths, so the wet parts cancel in the mono sum of the output.
TEST (ProcessorWidening, MonoInputFoldsDownToTwiceTheInput)
{
    const auto in = noise (1, 48000, 5u);
    ProcessorHarness harness (1, 44100.0);
    const float amounts[] = { 1.0f, 0.5f, 0.137f, 0.9f };
    for (int pos = 0, k = 0; pos < 48000; pos += 480, ++k)
    {
        harness.setAmount (amounts[(k / 20) % 4]);
        const auto out = harness.run (in, pos, 480);
        for (size_t i = 0; i < 480; ++i)
        {
            const double l = out[0][i], r = out[1][i], x = in[0][static_cast<size_t> (pos) + i];
            // each output is rounded to float once: the sum is off by at most half an ulp of each
            const double tolerance = (std::abs (l) + std::abs (r)) * std::ldexp (1.0, -24);
            ASSERT_LE (std::abs (l + r - 2.0 * x), tolerance) << "sample " << pos + static_cast<int> (i);
        }
    }
}

// At 48 kHz and Amount 0.5 the delay is exactly 144 samples and the gain 1: the interpolation
// must hand back the network's output from 144 samples earlier, untouched.
TEST (ProcessorWidening, WholeSampleDelayIsExactAt48kHz)
{
    const int total = 12000;
    const auto in = noise (2, total, 11u);
    ProcessorHarness harness (2, 48000.0);
    harness.setAmount (0.5f);
    harness.run (in, 0, 0); // settles the ramp target; prepareToPlay then ends the ramp at once
    harness.processor.prepareToPlay (48000.0, 512);

    // network output of each path, computed independently
    reference::Widener network;
    std::vector<double> y[2];
    for (int i = 0; i < total; ++i)
        for (int p = 0; p < 2; ++p)
            y[p].push_back (network.allpass (p, in[static_cast<size_t> (p)][static_cast<size_t> (i)]));

    Channels out (2);
    for (int pos = 0; pos < total; pos += 500)
    {
        const auto block = harness.run (in, pos, 500);
        for (int ch = 0; ch < 2; ++ch)
            out[static_cast<size_t> (ch)].insert (out[static_cast<size_t> (ch)].end(), block[static_cast<size_t> (ch)].begin(),
                                                  block[static_cast<size_t> (ch)].end());
    }
    for (size_t i = 144; i < static_cast<size_t> (total); ++i)
    {
        ASSERT_TRUE (sameBits (out[0][i], static_cast<float> (static_cast<double> (in[0][i]) + y[0][i - 144]))) << i;
        ASSERT_TRUE (sameBits (out[1][i], static_cast<float> (static_cast<double> (in[1][i]) - y[1][i - 144]))) << i;
    }
}

// An impulse with Amount 1 settled: the wet part is the network's impulse response delayed by
// 0.006 x rate samples, interpolated where that is not whole (264.6 samples at 44.1 kHz).
TEST (ProcessorWidening, ImpulseResponseIsTheDelayedNetworkResponse)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        ProcessorHarness harness (2, rate);
        harness.setAmount (1.0f);
        harness.run ({}, 0, 0);
        harness.processor.prepareToPlay (rate, 512); // ends the ramp at its target

        const int total = 2048;
        Channels impulse (2, std::vector<float> (total, 0.0f));
        impulse[0][0] = impulse[1][0] = 1.0f;
        const auto out = harness.run (impulse, 0, total);

        reference::Widener network;
        std::vector<double> h;
        for (int i = 0; i < total; ++i)
            h.push_back (network.allpass (0, i == 0 ? 1.0 : 0.0));
        auto hAt = [&] (int k) { return k >= 0 ? h[static_cast<size_t> (k)] : 0.0; };

        // Lagrange basis over the neighbours at delays whole - 1 .. whole + 2, evaluated at
        // u = the fractional part of the delay (written independently of the engine's form).
        const double delay = rate * 0.006;
        const int whole = static_cast<int> (delay);
        const double u = delay - whole;
        const double l0 = -u * (u - 1) * (u - 2) / 6.0, l1 = (u + 1) * (u - 1) * (u - 2) / 2.0;
        const double l2 = -(u + 1) * u * (u - 2) / 2.0, l3 = (u + 1) * u * (u - 1) / 6.0;

        for (int i = 0; i < total; ++i)
        {
            const double x = i == 0 ? 1.0 : 0.0;
            const double expected = hAt (i - whole + 1) * l0 + hAt (i - whole) * l1 + hAt (i - whole - 1) * l2
                                    + hAt (i - whole - 2) * l3;
            const auto si = static_cast<size_t> (i);
            ASSERT_NEAR (out[0][si] - x, expected, 1e-6) << rate << " Hz, sample " << i;
            ASSERT_NEAR (x - out[1][si], expected, 1e-6) << rate << " Hz, sample " << i;
        }
        // the response really is delayed: nothing before the delay, something after it
        EXPECT_EQ (out[0][static_cast<size_t> (whole - 2)], 0.0f);
        EXPECT_GT (std::abs (out[0][static_cast<size_t> (whole)]), 0.1f);
    }
}

// Output-only channels are cleared: with one input the second output is written by the engine,
// and any channel beyond the second stays silent.
TEST (ProcessorWidening, OutputChannelsBeyondTheInputsAreClearedOrWritten)
{
    const auto in = noise (1, 1024, 3u);
    ProcessorHarness harness (1, 48000.0, 4);
    harness.setAmount (0.7f);
    const auto out = harness.run (in, 0, 1024);
    for (size_t ch = 2; ch < 4; ++ch)
        for (float s : out[ch])
            ASSERT_EQ (s, 0.0f) << "channel " << ch;
    EXPECT_NE (out[1][1000], 12345.0f);
}

// processBlock flushes subnormals to zero on every architecture (x86-64: MXCSR; AArch64: FPCR.FZ,
// for the scalar and the vector instructions alike): a subnormal input is read as zero, so with
// the Amount at 0 (no wet signal) the output is exactly zero, where without the flush the input
// would come out unchanged.
TEST (ProcessorWidening, ProcessBlockFlushesSubnormalsToZero)
{
    volatile float scale = 1000.0f; // computed at run time, outside the flushed scope
    const float tiny = std::numeric_limits<float>::denorm_min() * scale;
    ASSERT_EQ (std::fpclassify (tiny), FP_SUBNORMAL);
    ProcessorHarness harness (2, 48000.0);
    harness.setAmount (0.0f);
    const auto out = harness.run (Channels (2, std::vector<float> (64, tiny)), 0, 64);
    for (const auto& ch : out)
        for (float s : ch)
            ASSERT_EQ (s, 0.0f);
}

// A whole block of NaN on a mono input poisons the network; the processor starts it afresh, so
// the blocks after it are finite again.
TEST (ProcessorWidening, RecoversFromANaNBlock)
{
    ProcessorHarness harness (1, 44100.0);
    harness.setAmount (1.0f);
    const auto in = noise (1, 4096, 31u);
    harness.run (in, 0, 512);
    const Channels nan (1, std::vector<float> (512, std::numeric_limits<float>::quiet_NaN()));
    harness.run (nan, 0, 512);
    for (int pos = 512; pos < 4096; pos += 512)
    {
        const auto out = harness.run (in, pos, 512);
        for (size_t ch = 0; ch < 2; ++ch)
            for (float v : out[ch])
                ASSERT_TRUE (std::isfinite (v)) << "block at " << pos;
    }
}
