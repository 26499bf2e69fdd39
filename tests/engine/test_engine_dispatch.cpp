// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Every kernel the machine can run must give the scalar definition's bits, and the reference
// model's, on the same input; and a non-finite input must not poison the engine for ever.
//
#include "support/ReferenceWidener.h"
#include "support/Signals.h"

#include "FlushDenormals.h"

#include "WideningEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <memory>

using namespace testing_support;
using brevane::SimdLevel;
using brevane::WideningEngine;

using brevane::ScopedFlushDenormals;

namespace
{
std::vector<SimdLevel> supportedLevels()
{
    std::vector<SimdLevel> levels;
    for (auto level : { SimdLevel::scalar, SimdLevel::sse2, SimdLevel::avx, SimdLevel::avx2, SimdLevel::avx512, SimdLevel::neon })
        if (brevane::isSupported (level))
            levels.push_back (level);
    return levels;
}

bool sameValue (float a, float b) { return sameBits (a, b) || (std::isnan (a) && std::isnan (b)); }

// How the parameter moves when a host automates it: a new value every block, so a ramp always
// runs and starts afresh at every block boundary.
enum class Automation
{
    none,     // held for a while, changed now and then (see scenarioAmounts)
    sweep,    // a slow curve over the whole range and back, with the jitter of a drawn line
    jumps,    // anywhere in 0..1 every block: the delay moves as fast as a ramp can move it
    nearZero, // within 0..0.02: whole delays of 0 to a few samples, the taps next to the write position
    nearFull, // held at 1, then within 0.997..1: at rates whose line just holds 6 ms, taps a few
              // samples ahead of the write position
};

// One run of blocks: the sizes cycle through `blocks` (or, under automation, are drawn from
// 1..512), `amounts` holds the parameter's value for each block, and the engine is prepared
// again at `newRate` before block `rateChangeAt`.
struct Scenario
{
    const char* name;
    double rate;
    int inputs;
    std::vector<int> blocks;
    bool flushDenormals;
    int total = 31000; // wraps the 10000-sample line three times
    int rateChangeAt = -1;
    double newRate = 0.0;
    Automation automation = Automation::none;
};

// Its name, where the framework would print its bytes (test lists and CTest's test names).
[[maybe_unused]] void PrintTo (const Scenario& s, std::ostream* os) { *os << s.name; }

// Noise with silent stretches (which drive the network's state into subnormals) and quiet ones.
Channels scenarioInput (const Scenario& s)
{
    auto in = noise (s.inputs, s.total, static_cast<std::uint32_t> (s.rate) + static_cast<std::uint32_t> (s.blocks.size()));
    for (auto& ch : in)
        for (int i = 0; i < s.total; ++i)
        {
            const int phase = (i / 3000) % 4;
            if (phase == 2)
                ch[static_cast<size_t> (i)] = 0.0f;
            else if (phase == 3)
                ch[static_cast<size_t> (i)] *= 1.0e-30f;
        }
    return in;
}

// Amount per block: mostly held (the ramp settles), often changed (ramps that cross blocks and
// end mid-block), with tiny values (delays of 0 to 3 samples) and values outside 0..1.
std::vector<float> scenarioAmounts (const Scenario& s, size_t numBlocks)
{
    std::mt19937 rng (static_cast<std::uint32_t> (s.total + s.inputs));
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    if (s.automation != Automation::none)
    {
        std::vector<float> amounts;
        for (size_t b = 0; b < numBlocks; ++b)
        {
            const double phase = 2.0 * 3.14159265358979 * static_cast<double> (b) / static_cast<double> (numBlocks);
            switch (s.automation)
            {
                case Automation::sweep:
                    amounts.push_back (static_cast<float> (0.5 - 0.5 * std::cos (2.0 * phase)) + 0.002f * (unit (rng) - 0.5f));
                    break;
                case Automation::jumps: amounts.push_back (unit (rng)); break;
                case Automation::nearZero: amounts.push_back (0.02f * unit (rng)); break;
                case Automation::nearFull: amounts.push_back (b < numBlocks / 2 ? 1.0f : 1.0f - 0.003f * unit (rng)); break;
                case Automation::none: break;
            }
        }
        return amounts;
    }
    const float special[] = { 0.0f, 1.0f, 0.5f, 1.0e-4f, 0.0035f, 0.0069f, 0.0105f, -0.5f, 2.0f,
                              std::numeric_limits<float>::quiet_NaN() };
    std::vector<float> amounts;
    float amount = 0.3f;
    for (size_t b = 0; b < numBlocks; ++b)
    {
        const float r = unit (rng);
        if (r < 0.08f)
            amount = special[static_cast<size_t> (unit (rng) * 9.99f)];
        else if (r < 0.2f)
            amount = unit (rng);
        amounts.push_back (amount);
    }
    return amounts;
}

std::vector<int> blockSizes (const Scenario& s)
{
    std::mt19937 rng (static_cast<std::uint32_t> (s.rate));
    std::uniform_int_distribution<int> hostBlock (1, 512);
    std::vector<int> sizes;
    for (int pos = 0, b = 0; pos < s.total; ++b)
    {
        const int wanted = s.blocks.empty() ? hostBlock (rng) : s.blocks[static_cast<size_t> (b) % s.blocks.size()];
        const int n = std::min (wanted, s.total - pos);
        sizes.push_back (n);
        pos += n;
    }
    return sizes;
}

struct EngineRun
{
    Channels out;
    std::unique_ptr<WideningEngine> engine;
};

EngineRun runEngine (SimdLevel level, const Scenario& s, const Channels& in, const std::vector<int>& sizes,
                     const std::vector<float>& amounts)
{
    EngineRun run { Channels (2, std::vector<float> (static_cast<size_t> (s.total))), std::make_unique<WideningEngine>() };
    auto& e = *run.engine;
    e.useSimdLevel (level);
    EXPECT_EQ (e.getSimdLevel(), level);
    e.prepare (s.rate);

    std::unique_ptr<ScopedFlushDenormals> flush;
    if (s.flushDenormals)
        flush = std::make_unique<ScopedFlushDenormals>();

    const float* inL = in.front().data();
    const float* inR = in.back().data();
    for (size_t b = 0, pos = 0; b < sizes.size(); pos += static_cast<size_t> (sizes[b]), ++b)
    {
        if (static_cast<int> (b) == s.rateChangeAt)
            e.prepare (s.newRate);
        e.setAmount (amounts[b]);
        e.process (inL + pos, inR + pos, run.out[0].data() + pos, run.out[1].data() + pos, sizes[b]);
    }
    return run;
}

Channels runReference (const Scenario& s, const Channels& in, const std::vector<int>& sizes, const std::vector<float>& amounts)
{
    std::unique_ptr<ScopedFlushDenormals> flush;
    if (s.flushDenormals)
        flush = std::make_unique<ScopedFlushDenormals>();

    reference::Widener ref;
    ref.prepare (s.rate);
    Channels out (2);
    for (size_t b = 0, pos = 0; b < sizes.size(); pos += static_cast<size_t> (sizes[b]), ++b)
    {
        if (static_cast<int> (b) == s.rateChangeAt)
            ref.prepare (s.newRate);
        Channels blockIn, blockOut;
        for (const auto& ch : in)
            blockIn.emplace_back (ch.begin() + static_cast<std::ptrdiff_t> (pos),
                                  ch.begin() + static_cast<std::ptrdiff_t> (pos) + sizes[b]);
        ref.block (blockIn, blockOut, sizes[b], amounts[b]);
        for (size_t ch = 0; ch < 2; ++ch)
            out[ch].insert (out[ch].end(), blockOut[ch].begin(), blockOut[ch].end());
    }
    return out;
}

// Index of the first sample where two outputs differ, or -1.
int firstDifference (const Channels& a, const Channels& b, int& channel)
{
    for (size_t i = 0; i < a[0].size(); ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            if (! sameBits (a[ch][i], b[ch][i]))
            {
                channel = static_cast<int> (ch);
                return static_cast<int> (i);
            }
    return -1;
}

class EngineDispatch : public ::testing::TestWithParam<Scenario>
{
};
} // namespace

TEST_P (EngineDispatch, EveryKernelGivesTheScalarAndReferenceBits)
{
    const auto& s = GetParam();
    const auto in = scenarioInput (s);
    const auto sizes = blockSizes (s);
    const auto amounts = scenarioAmounts (s, sizes.size());

    const auto scalar = runEngine (SimdLevel::scalar, s, in, sizes, amounts);
    const auto ref = runReference (s, in, sizes, amounts);
    int channel = 0;
    const int refDiff = firstDifference (scalar.out, ref, channel);
    ASSERT_EQ (refDiff, -1) << "scalar vs reference, channel " << channel;

    for (auto level : supportedLevels())
    {
        const auto run = runEngine (level, s, in, sizes, amounts);
        const int diff = firstDifference (run.out, scalar.out, channel);
        EXPECT_EQ (diff, -1) << brevane::getName (level) << ": channel " << channel << " first differs at sample " << diff;

        // The state left behind is the scalar definition's too, so kernels can take over from
        // each other at any block.
        const auto& a = *run.engine;
        const auto& b = *scalar.engine;
        EXPECT_EQ (std::memcmp (&a.chain, &b.chain, sizeof a.chain), 0) << brevane::getName (level);
        EXPECT_EQ (std::memcmp (&a.ramp, &b.ramp, sizeof a.ramp), 0) << brevane::getName (level);
        EXPECT_EQ (a.leftDelay.writeIndex, b.leftDelay.writeIndex) << brevane::getName (level);
        EXPECT_EQ (a.rightDelay.writeIndex, b.rightDelay.writeIndex) << brevane::getName (level);
        ASSERT_EQ (a.leftDelay.size(), b.leftDelay.size()) << brevane::getName (level);
        ASSERT_EQ (a.rightDelay.size(), b.rightDelay.size()) << brevane::getName (level);
        const auto lineBytes = sizeof (double) * static_cast<size_t> (b.leftDelay.size());
        EXPECT_EQ (std::memcmp (a.leftDelay.samples(), b.leftDelay.samples(), lineBytes), 0) << brevane::getName (level);
        EXPECT_EQ (std::memcmp (a.rightDelay.samples(), b.rightDelay.samples(), lineBytes), 0) << brevane::getName (level);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Kernels, EngineDispatch,
    ::testing::Values (Scenario { "stereo_48k_odd_blocks", 48000.0, 2, { 1, 3, 7, 2, 127, 509, 64, 4097 }, false },
                       Scenario { "mono_44k_odd_blocks", 44100.0, 1, { 509, 1, 33, 2, 255 }, false },
                       Scenario { "stereo_96k_flushed", 96000.0, 2, { 5, 1021, 2, 1 }, true },
                       Scenario { "stereo_192k_large_blocks", 192000.0, 2, { 8191, 3 }, true },
                       Scenario { "stereo_rate_change", 44100.0, 2, { 97, 2, 1 }, false, 31000, 120, 22050.0 },
                       Scenario { "stereo_tiny_blocks", 48000.0, 2, { 1, 2, 3 }, true, 12000 },
                       // Host automation: a new value every block of 1 to 512 frames.
                       Scenario { "automation_sweep_48k", 48000.0, 2, {}, false, 61000, -1, 0.0, Automation::sweep },
                       Scenario { "automation_jumps_192k", 192000.0, 2, {}, true, 61000, -1, 0.0, Automation::jumps },
                       Scenario { "automation_jumps_mono_44k", 44100.0, 1, {}, false, 41000, -1, 0.0, Automation::jumps },
                       Scenario { "automation_near_zero_48k", 48000.0, 2, {}, true, 31000, -1, 0.0, Automation::nearZero },
                       // Rates at both ends: a one-sample ramp at 1 Hz; lines longer than the
                       // shortest above about 1.666 MHz (odd sizes too), grown and shrunk with
                       // what they hold, each wrapped several times.
                       Scenario { "stereo_1Hz", 1.0, 2, { 1, 7, 64, 2 }, false, 4000 },
                       Scenario { "stereo_6MHz_odd_blocks", 6144000.0, 2, { 1, 3, 7, 2, 127, 509, 64, 4097 }, true, 120000 },
                       Scenario { "stereo_rate_change_up_to_3MHz", 44100.0, 2, { 97, 2, 1, 509 }, false, 61000, 120, 3072000.0 },
                       Scenario { "mono_rate_change_down_from_2MHz_odd_line", 2000500.0, 1, { 33, 1, 255 }, false, 40000, 150, 48000.0 },
                       Scenario { "automation_jumps_3MHz", 3072000.0, 2, {}, true, 61000, -1, 0.0, Automation::jumps },
                       // Settled at 1 after the first 50 ms ramp, then automated near 1, where the
                       // whole delay comes within 6 to 42 samples of the 12,006-sample line.
                       Scenario { "automation_near_full_2MHz", 2000000.0, 2, {}, true, 260000, -1, 0.0, Automation::nearFull }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (EngineDispatch, TheBestLevelIsSupportedAndUsedByDefault)
{
    EXPECT_TRUE (brevane::isSupported (SimdLevel::scalar));
    EXPECT_TRUE (brevane::isSupported (brevane::getBestSimdLevel()));
    WideningEngine e;
    EXPECT_EQ (e.getSimdLevel(), brevane::getBestSimdLevel());
    std::cout << "[          ] kernels on this machine:";
    for (auto level : supportedLevels())
        std::cout << ' ' << brevane::getName (level);
    std::cout << "; default " << brevane::getName (brevane::getBestSimdLevel()) << '\n';
}

// The WebAssembly kernel exists only in a WebAssembly build: asking for it natively must give
// the scalar definition, never a kernel the build lacks.
TEST (EngineDispatch, TheWebAssemblyLevelFallsBackToScalarNatively)
{
    EXPECT_FALSE (brevane::isSupported (SimdLevel::wasmSimd128));
    WideningEngine e;
    e.useSimdLevel (SimdLevel::wasmSimd128);
    EXPECT_EQ (e.getSimdLevel(), SimdLevel::scalar);
    EXPECT_EQ (brevane::getKernel (SimdLevel::wasmSimd128), brevane::getKernel (SimdLevel::scalar));
}

// The lines hold the full delay (rate x 0.006 samples and the taps beyond it) at every rate up to
// the engine's limit, and no more than the shortest line below about 1.666 MHz, where the output
// must stay what it always was. The ramp lasts at least one sample, so its reciprocal is finite.
// Prints what the two lines take at each rate.
TEST (EngineRates, LinesHoldTheFullDelayUpToTheLimit)
{
    std::cout << "[          ] delay lines (both):";
    WideningEngine e;
    for (double rate : { 1.0e-300, 1.0, 19.0, 8000.0, 48000.0, 384000.0, 1536000.0, 1665000.0, 1666000.0, 2000000.0,
                         3072000.0, 6144000.0, brevane::DelayLine::maxFullDelayRate, 44100.0 })
    {
        e.prepare (rate);
        const auto what = std::to_string (rate) + " Hz";
        EXPECT_TRUE (WideningEngine::holdsFullDelayAt (rate)) << what;
        EXPECT_EQ (e.leftDelay.size(), e.rightDelay.size()) << what;
        EXPECT_EQ (e.delayPerAmount, rate * 0.006) << what; // never held back: the definition's bits
        // the longest read's oldest tap, three beyond the whole delay, is a sample the line holds
        EXPECT_LE (static_cast<int> (e.delayPerAmount) + 3, e.leftDelay.size() - 2) << what;
        EXPECT_LE (e.leftDelay.size(), brevane::DelayLine::maxSize) << what;
        if (rate <= 1.665e6)
        {
            EXPECT_EQ (e.leftDelay.size(), brevane::DelayLine::minSize) << what;
        }
        EXPECT_EQ (e.ramp.length, std::max (1, static_cast<int> (rate * 0.05))) << what;
        EXPECT_TRUE (std::isfinite (e.ramp.invLength)) << what;
        std::cout << ' ' << rate / 1000.0 << " kHz " << 2 * static_cast<size_t> (e.leftDelay.size()) * sizeof (double) / 1024 << " KiB;";
    }
    std::cout << '\n';
}

// Rates no host should set (above the limit, absurd, not a number, zero, negative): the lines
// stay within their largest size, the delay is held within them, and every kernel gives finite
// output at the longest delay and through a ramp. (Under the address sanitizer a read outside a line fails.)
TEST (EngineRates, AnyRateIsSafe)
{
    const double rates[] = { std::nextafter (brevane::DelayLine::maxFullDelayRate, 1.0e30), 50.0e6, 1.0e12, 1.0e300,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             0.0, -48000.0, -std::numeric_limits<double>::infinity() };
    const auto in = noise (2, 4096, 31u);
    for (double rate : rates)
        for (auto level : supportedLevels())
        {
            const auto what = std::to_string (rate) + " Hz, " + brevane::getName (level);
            WideningEngine e;
            e.useSimdLevel (level);
            e.setAmount (1.0f);
            e.prepare (rate); // ends the ramp: the longest delay from the first frame on
            EXPECT_FALSE (WideningEngine::holdsFullDelayAt (rate)) << what;
            EXPECT_LE (e.leftDelay.size(), brevane::DelayLine::maxSize) << what;
            EXPECT_GE (e.delayPerAmount, 0.0) << what;
            EXPECT_LE (e.delayPerAmount, e.leftDelay.longestDelay()) << what;
            EXPECT_GE (e.ramp.length, 1) << what;
            EXPECT_TRUE (std::isfinite (e.ramp.invLength)) << what;

            Channels out (2, std::vector<float> (in[0].size()));
            size_t pos = 0;
            for (int n : { 1, 1000, 3, 2048, 1044 })
            {
                e.setAmount (pos < 1004 ? 1.0f : 0.999f); // then a ramp
                e.process (in[0].data() + pos, in[1].data() + pos, out[0].data() + pos, out[1].data() + pos, n);
                pos += static_cast<size_t> (n);
            }
            EXPECT_TRUE (allFinite (out)) << what;
        }
}

// A NaN or an infinity in the input poisons the all-pass state; the engine must start afresh
// so that the blocks after it are finite again, in every kernel alike.
TEST (EngineRecovery, NonFiniteInputLeavesLaterBlocksFinite)
{
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    const int blockSize = 256, badBlock = 5, numBlocks = 60; // 60 blocks: more than a line's length after it
    const auto in = noise (2, blockSize * numBlocks, 23u);

    for (int where : { 0, 100, blockSize - 1 })
        for (int channel : { 0, 1 })
            for (float value : bad)
            {
                Channels poisoned = in;
                poisoned[static_cast<size_t> (channel)][static_cast<size_t> (badBlock * blockSize + where)] = value;
                const std::string what = std::to_string (value) + " at " + std::to_string (where) + " in channel "
                                         + std::to_string (channel);

                Channels first;
                for (auto level : supportedLevels())
                {
                    WideningEngine e;
                    e.useSimdLevel (level);
                    e.prepare (48000.0);
                    WideningEngine fresh; // takes over after the bad block, with the same ramp
                    fresh.useSimdLevel (level);
                    fresh.prepare (48000.0);

                    Channels out (2, std::vector<float> (poisoned[0].size())), freshOut = out;
                    for (int b = 0; b < numBlocks; ++b)
                    {
                        const auto pos = static_cast<size_t> (b * blockSize);
                        e.setAmount (b < 20 ? 0.7f : 0.2f); // a ramp runs through the bad block and another after it
                        e.process (poisoned[0].data() + pos, poisoned[1].data() + pos, out[0].data() + pos,
                                   out[1].data() + pos, blockSize);
                        if (b == badBlock)
                            fresh.ramp = e.ramp;
                        if (b > badBlock)
                        {
                            fresh.setAmount (b < 20 ? 0.7f : 0.2f);
                            fresh.process (poisoned[0].data() + pos, poisoned[1].data() + pos, freshOut[0].data() + pos,
                                           freshOut[1].data() + pos, blockSize);
                        }
                    }

                    const auto name = std::string (brevane::getName (level)) + ", " + what;
                    EXPECT_TRUE (std::isnan (out[static_cast<size_t> (channel)][static_cast<size_t> (badBlock * blockSize + where)])
                                 || std::isinf (out[static_cast<size_t> (channel)][static_cast<size_t> (badBlock * blockSize + where)]))
                        << name;
                    for (size_t ch = 0; ch < 2; ++ch)
                        for (size_t i = static_cast<size_t> ((badBlock + 1) * blockSize); i < out[ch].size(); ++i)
                        {
                            ASSERT_TRUE (std::isfinite (out[ch][i])) << name << ": channel " << ch << " sample " << i;
                            ASSERT_TRUE (sameBits (out[ch][i], freshOut[ch][i])) << name << ": channel " << ch << " sample " << i;
                        }
                    if (first.empty())
                        first = out;
                    else
                        for (size_t ch = 0; ch < 2; ++ch)
                            for (size_t i = 0; i < out[ch].size(); ++i)
                                ASSERT_TRUE (sameValue (out[ch][i], first[ch][i])) << name << ": kernels differ at " << i;
                }
            }
}
namespace
{
// The interpolation as the definition orders it, tap by tap: p x weight x three factors.
struct TapChains
{
    double f, firstWeight, lastWeight;
    double tap (int t, double p) const
    {
        switch (t)
        {
            case 0: return p * firstWeight * (f + 1.0) * f * (f - 1.0);
            case 1: return p * (-0.5) * (f + 1.0) * f * (f - 2.0);
            case 2: return p * 0.5 * (f + 1.0) * (f - 1.0) * (f - 2.0);
            default: return p * lastWeight * f * (f - 1.0) * (f - 2.0);
        }
    }
    // The same factors multiplied in another order: what a reordering kernel would compute.
    double reordered (int t, double p) const
    {
        switch (t)
        {
            case 0: return p * (firstWeight * (f + 1.0) * f * (f - 1.0));
            case 1: return p * ((f + 1.0) * f * (f - 2.0)) * (-0.5);
            case 2: return p * (0.5 * (f + 1.0)) * ((f - 1.0) * (f - 2.0));
            default: return p * (lastWeight * f) * ((f - 1.0) * (f - 2.0));
        }
    }
};

// A value p whose tap product is exactly the midpoint between two neighbouring floats, the
// lower of which has the given last mantissa bit; 0 if none is found near the first guess.
double spikeOnMidpoint (const TapChains& c, int t, int lowerBit, std::mt19937& rng, double& midpoint)
{
    std::uniform_real_distribution<float> unit (0.2f, 0.8f);
    for (int attempt = 0; attempt < 2000; ++attempt)
    {
        float lo = unit (rng);
        std::uint32_t bits;
        std::memcpy (&bits, &lo, 4);
        if (static_cast<int> (bits & 1u) != lowerBit)
            continue;
        const double m = (static_cast<double> (lo) + static_cast<double> (std::nextafter (lo, 2.0f))) * 0.5;
        double up = m / c.tap (t, 1.0), down = up;
        for (int step = 0; step < 64; ++step)
        {
            for (double p : { up, down })
                if (c.tap (t, p) == m)
                {
                    midpoint = m;
                    return p;
                }
            up = std::nextafter (up, 1.0e300);
            down = std::nextafter (down, -1.0e300);
        }
    }
    return 0.0;
}
} // namespace

// Noise hides most mistakes in the interpolation's order: a product or sum off by one double
// ulp seldom changes the float it is rounded to. Here the delay lines are loaded so that the
// interpolation lands exactly on float rounding midpoints, where it does; every kernel must
// still give the definition's bits (and the reference's).
TEST (EngineDispatch, InterpolationKeepsTheDefinitionsOrderAtRoundingMidpoints)
{
    const double rate = 192000.0;
    const float amount = 0.6f; // gain 1, delay 691.2 samples: room for many windows
    const int start = 3000, frames = 720;

    WideningEngine probe;
    const double delay = rate * 0.006 * static_cast<double> (amount);
    const int whole = static_cast<int> (delay);
    const TapChains chains { 1.0 - (delay - whole), probe.leftDelay.firstWeight, probe.leftDelay.lastWeight };

    // Windows of four taps, side by side; frame n reads p0 at start + n + 1 - whole, and only
    // frames below `whole` read what is loaded here (later ones read the network's output).
    std::vector<double> line (brevane::DelayLine::minSize, 0.0);
    std::mt19937 rng (77u);
    int frame = 8, productSensitive = 0;
    auto window = [&] (const double (&p)[4]) {
        const int j = start + frame + 1 - whole;
        for (int t = 0; t < 4; ++t)
            line[static_cast<size_t> (j - t)] = p[t];
        frame += 4;
        ASSERT_LT (frame, whole);
    };
    for (int t = 0; t < 4; ++t)
        for (int w = 0; w < 36; ++w)
        {
            const int lowerBit = w % 2;
            double m = 0.0;
            const double a = spikeOnMidpoint (chains, t, lowerBit, rng, m);
            ASSERT_NE (a, 0.0) << "no exact spike for tap " << t;
            double p[4] = {};
            p[t] = a;
            window (p);
            productSensitive += static_cast<float> (chains.reordered (t, a)) != static_cast<float> (m);
        }
    // Sums: t0 on a midpoint plus two terms of about 3/4 of half an ulp each. In the
    // definition's order both vanish; added to each other first they would not.
    for (int w = 0; w < 16; ++w)
    {
        const int lowerBit = w % 2;
        double m = 0.0;
        const double a = spikeOnMidpoint (chains, 0, lowerBit, rng, m);
        ASSERT_NE (a, 0.0);
        const double towardsOdd = lowerBit == 0 ? 1.0 : -1.0; // away from the even float
        const double small = towardsOdd * 0.375 * (std::nextafter (m, 2.0) - m);
        const double p[4] = { a, small / chains.tap (1, 1.0), small / chains.tap (2, 1.0), 0.0 };
        window (p);
        const double definition = ((chains.tap (0, p[0]) + chains.tap (1, p[1])) + chains.tap (2, p[2])) + chains.tap (3, p[3]);
        const double regrouped = chains.tap (0, p[0]) + (chains.tap (1, p[1]) + chains.tap (2, p[2]));
        ASSERT_EQ (definition, m);
        EXPECT_NE (static_cast<float> (regrouped), static_cast<float> (definition));
    }
    // the construction has teeth: multiplied in another order, some products round elsewhere
    EXPECT_GT (productSensitive, 0);

    const std::vector<float> silence (frames, 0.0f);
    auto run = [&] (SimdLevel level, int blockSize) {
        WideningEngine e;
        e.useSimdLevel (level);
        e.setAmount (amount);
        e.prepare (rate); // ends the ramp: the value is used from the first frame
        for (auto* d : { &e.leftDelay, &e.rightDelay })
        {
            std::copy (line.begin(), line.end(), d->samples());
            d->writeIndex = start;
        }
        Channels out (2, std::vector<float> (frames));
        for (int pos = 0; pos < frames; pos += blockSize)
        {
            const int n = std::min (blockSize, frames - pos);
            e.process (silence.data() + pos, silence.data() + pos, out[0].data() + pos, out[1].data() + pos, n);
        }
        return out;
    };

    reference::Widener ref;
    ref.prepare (rate);
    ref.tgt = ref.cur = static_cast<double> (amount);
    for (int p = 0; p < 2; ++p)
    {
        ref.line[p] = line;
        ref.pos[p] = start;
    }
    Channels refOut;
    ref.block ({ silence }, refOut, frames, amount);

    const auto scalar = run (SimdLevel::scalar, frames);
    int channel = 0;
    ASSERT_EQ (firstDifference (scalar, refOut, channel), -1) << "scalar vs reference, channel " << channel;
    for (auto level : supportedLevels())
        for (int blockSize : { frames, 7, 2 })
        {
            const int diff = firstDifference (run (level, blockSize), scalar, channel);
            EXPECT_EQ (diff, -1) << brevane::getName (level) << ", blocks of " << blockSize << ": channel " << channel
                                 << " first differs at frame " << diff;
        }
}
