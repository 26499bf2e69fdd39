// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The native side of the WebAssembly engine's checks, with no framework:
//   brevane-web-reference cases DIR   writes one file per case: the schedule, the input and the
//                                     native engine's output, for the WebAssembly run to match
//   brevane-web-reference bench       ns per frame of the native scalar and SSE2 kernels on the
//                                     workload the WebAssembly benchmark runs
//
// A case file, little-endian: "BRVC", rate (f64), inputs (i32), frames (i32), blocks (i32),
// rateChangeAt (i32, -1 for none), newRate (f64), then the block sizes (i32 each), the Amount
// per block (f32 each), the input channels (f32, `inputs` of them) and the expected left and
// right outputs (f32).

#include "WideningEngine.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using brevane::SimdLevel;
using brevane::WideningEngine;

namespace
{
enum class Schedule
{
    held,       // one value throughout: a ramp at the start, then settled
    everyBlock, // a new value before every block, specials included
    sometimes,  // mostly held, changed now and then: ramps that cross blocks and end inside one
};

struct Case
{
    const char* name;
    double rate;
    int inputs;
    std::vector<int> blocks; // sizes, cycled
    Schedule schedule;
    int frames = 31000; // wraps the 10000-sample delay line three times
    int rateChangeAt = -1;
    double newRate = 0.0;
};

std::uint32_t nextRandom (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float unit (std::uint32_t& state) { return static_cast<float> (nextRandom (state) >> 8) / 16777216.0f; }

// Noise with silent and very quiet stretches (the network's state decays towards subnormals).
std::vector<std::vector<float>> makeInput (const Case& c, std::uint32_t seed)
{
    std::vector<std::vector<float>> in (static_cast<size_t> (c.inputs),
                                        std::vector<float> (static_cast<size_t> (c.frames)));
    for (auto& ch : in)
        for (int i = 0; i < c.frames; ++i)
        {
            float v = unit (seed) * 2.0f - 1.0f;
            const int phase = (i / 3000) % 4;
            if (phase == 2)
                v = 0.0f;
            else if (phase == 3)
                v *= 1.0e-30f;
            ch[static_cast<size_t> (i)] = v;
        }
    return in;
}

std::vector<int> makeBlocks (const Case& c)
{
    std::vector<int> sizes;
    for (int pos = 0, b = 0; pos < c.frames; ++b)
    {
        const int n = std::min (c.blocks[static_cast<size_t> (b) % c.blocks.size()], c.frames - pos);
        sizes.push_back (n);
        pos += n;
    }
    return sizes;
}

// Tiny values give delays of 0 to 3 samples; values outside 0..1 and NaN test the guard.
std::vector<float> makeAmounts (const Case& c, size_t numBlocks, std::uint32_t seed)
{
    const float special[] = { 0.0f,    1.0f,    0.5f,  1.0e-4f, 0.0035f,
                              0.0069f, 0.0105f, -0.5f, 2.0f,    std::numeric_limits<float>::quiet_NaN() };
    std::vector<float> amounts;
    float amount = 0.73f;
    for (size_t b = 0; b < numBlocks; ++b)
    {
        const float r = unit (seed);
        if (c.schedule == Schedule::everyBlock)
            amount = r < 0.15f ? special[nextRandom (seed) % 10] : unit (seed);
        else if (c.schedule == Schedule::sometimes)
        {
            if (r < 0.05f)
                amount = special[nextRandom (seed) % 10];
            else if (r < 0.15f)
                amount = unit (seed);
        }
        amounts.push_back (amount);
    }
    return amounts;
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        { "stereo-44100-128-held", 44100.0, 2, { 128 }, Schedule::held },
        { "mono-48000-mixed-sometimes", 48000.0, 1, { 1, 2, 3, 64, 127, 128, 129, 511, 4096 }, Schedule::sometimes },
        { "stereo-8000-1-everyblock", 8000.0, 2, { 1 }, Schedule::everyBlock, 12000 },
        { "stereo-22050-3-everyblock", 22050.0, 2, { 3 }, Schedule::everyBlock },
        { "mono-96000-odd-everyblock", 96000.0, 1, { 17, 5, 33, 1 }, Schedule::everyBlock },
        { "stereo-176400-512-sometimes", 176400.0, 2, { 512 }, Schedule::sometimes },
        { "stereo-192000-4096-held", 192000.0, 2, { 4096 }, Schedule::held },
        { "stereo-384000-mixed-everyblock",
          384000.0,
          2,
          { 1, 2, 3, 64, 127, 128, 129, 511, 4096 },
          Schedule::everyBlock },
        { "stereo-44100-to-88200-128-sometimes", 44100.0, 2, { 128 }, Schedule::sometimes, 31000, 120, 88200.0 },
        // Longer lines than the shortest: grown with what they hold, wrapped, shrunk again.
        { "stereo-44100-to-3072000-mixed-sometimes", 44100.0, 2, { 1, 127, 512, 3 }, Schedule::sometimes, 61000, 60, 3072000.0 },
        { "mono-6144000-odd-everyblock", 6144000.0, 1, { 17, 5, 33, 1, 4096 }, Schedule::everyBlock, 80000 },
        { "stereo-2000500-to-48000-256-sometimes", 2000500.0, 2, { 256 }, Schedule::sometimes, 40000, 60, 48000.0 },
    };
    return all;
}

// Runs the case through an engine as the processor does: Amount once per block, a mono source
// passed as both inputs.
std::vector<std::vector<float>> run (SimdLevel level, const Case& c, const std::vector<std::vector<float>>& in,
                                     const std::vector<int>& sizes, const std::vector<float>& amounts)
{
    auto engine = std::make_unique<WideningEngine>();
    engine->useSimdLevel (level);
    engine->prepare (c.rate);
    std::vector<std::vector<float>> out (2, std::vector<float> (static_cast<size_t> (c.frames)));
    size_t pos = 0;
    for (size_t b = 0; b < sizes.size(); pos += static_cast<size_t> (sizes[b]), ++b)
    {
        if (static_cast<int> (b) == c.rateChangeAt)
            engine->prepare (c.newRate);
        engine->setAmount (amounts[b]);
        engine->process (in.front().data() + pos, in.back().data() + pos, out[0].data() + pos, out[1].data() + pos,
                         sizes[b]);
    }
    return out;
}

template <class T> void put (std::FILE* f, const T& v) { std::fwrite (&v, sizeof v, 1, f); }

template <class T> void putAll (std::FILE* f, const std::vector<T>& v)
{
    std::fwrite (v.data(), sizeof (T), v.size(), f);
}

int writeCases (const std::string& dir)
{
    std::error_code error;
    std::filesystem::create_directories (dir, error);
    std::uint32_t seed = 20261213;
    for (const auto& c : cases())
    {
        const auto in = makeInput (c, seed += 7919);
        const auto sizes = makeBlocks (c);
        const auto amounts = makeAmounts (c, sizes.size(), seed += 104729);
        const auto expected = run (SimdLevel::scalar, c, in, sizes, amounts);

        // Every native kernel gives these bits (the dispatch test checks it); say so if not.
        if (run (brevane::getBestSimdLevel(), c, in, sizes, amounts) != expected)
        {
            std::fprintf (stderr, "%s: the native %s kernel differs from the scalar definition\n", c.name,
                          brevane::getName (brevane::getBestSimdLevel()));
            return 1;
        }

        const auto path = dir + "/" + c.name + ".case";
        std::FILE* f = std::fopen (path.c_str(), "wb");
        if (f == nullptr)
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fwrite ("BRVC", 1, 4, f);
        put (f, c.rate);
        put (f, c.inputs);
        put (f, c.frames);
        put (f, static_cast<int> (sizes.size()));
        put (f, c.rateChangeAt);
        put (f, c.newRate);
        putAll (f, sizes);
        putAll (f, amounts);
        for (const auto& ch : in)
            putAll (f, ch);
        for (const auto& ch : expected)
            putAll (f, ch);
        const bool ok = std::fclose (f) == 0;
        if (!ok)
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf ("%zu cases written to %s\n", cases().size(), dir.c_str());
    return 0;
}

// The benchmark's workload, the same as web/bench/wasm-bench.mjs runs: 48 kHz stereo noise in
// 512-frame blocks at Amount 0.73 (the first 50 ms ramping), best of several passes.
int bench()
{
    constexpr int frames = 480000, block = 512, passes = 7;
    std::uint32_t seed = 12345;
    std::vector<float> inL (frames), inR (frames), outL (frames), outR (frames);
    for (int i = 0; i < frames; ++i)
    {
        inL[static_cast<size_t> (i)] = unit (seed) * 2.0f - 1.0f;
        inR[static_cast<size_t> (i)] = unit (seed) * 2.0f - 1.0f;
    }
    for (auto level : { SimdLevel::scalar, SimdLevel::sse2 })
    {
        if (!brevane::isSupported (level))
            continue;
        double best = 1.0e30;
        for (int p = 0; p < passes; ++p)
        {
            auto engine = std::make_unique<WideningEngine>();
            engine->useSimdLevel (level);
            engine->prepare (48000.0);
            engine->setAmount (0.73f);
            const auto start = std::chrono::steady_clock::now();
            for (int pos = 0; pos < frames; pos += block)
                engine->process (inL.data() + pos, inR.data() + pos, outL.data() + pos, outR.data() + pos,
                                 std::min (block, frames - pos));
            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            best = std::min (best, elapsed.count() / frames);
        }
        std::printf ("native-%s %.2f\n", brevane::getName (level), best);
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && std::strcmp (argv[1], "cases") == 0)
        return writeCases (argv[2]);
    if (argc == 2 && std::strcmp (argv[1], "bench") == 0)
        return bench();
    std::fprintf (stderr, "usage: brevane-web-reference cases DIR | bench\n");
    return 2;
}
