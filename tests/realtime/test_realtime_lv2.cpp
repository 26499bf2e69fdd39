// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 plug-in's run() allocates nothing, frees nothing, takes no lock and makes no system
// call: the built binary, loaded as a host loads it (dlopen, lv2_descriptor), across block lengths
// up to 8192, rates, Amount moving (out of range and NaN too), unconnected ports (which go through
// the plug-in's stand-in buffers), in-place buffers and non-finite input.

#include "RealtimeCounters.h"

#include <lv2/core/lv2.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using realtime::CountingScope;
using realtime::Counts;
using realtime::CountsTotal;

namespace
{
const LV2_Descriptor* loadDescriptor()
{
    void* library = dlopen (BREVANE_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    return entry != nullptr ? entry (0) : nullptr; // the library stays loaded for the whole run
}

// The ports as the Turtle numbers them (tests/formats/lv2 checks them by symbol).
enum : std::uint32_t
{
    inL,
    inR,
    outL,
    outR,
    amountPort
};
} // namespace

TEST (RealtimeSafety, Lv2RunAllocatesNothingTakesNoLockAndMakesNoSystemCall)
{
    const LV2_Descriptor* d = loadDescriptor();
    ASSERT_NE (d, nullptr);
    ASSERT_STREQ (d->URI, BREVANE_LV2_URI);
    const LV2_Feature* const noFeatures[] = { nullptr };

    // The counters see into the plug-in's binary: making an instance allocates.
    LV2_Handle probe = nullptr;
    {
        CountingScope scope;
        probe = d->instantiate (d, 48000.0, "", noFeatures);
        EXPECT_GT (scope.take().allocations, 0);
    }
    ASSERT_NE (probe, nullptr);
    d->cleanup (probe);

    constexpr int longest = 8192;
    const int lengths[] = { 0, 1, 2, 3, 7, 16, 64, 333, 512, 513, 1024, 1025, 4096, longest };
    const float amounts[] = {
        0.0f,  1.0f, 0.5f, 0.25f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -1.0f, 2.0f, 0.75f
    };
    const float badInput[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    // Which audio ports the host leaves unconnected (bits: in_1, in_2, out_1, out_2), and whether
    // each output shares its input's buffer.
    struct Wiring
    {
        unsigned unconnected;
        bool inPlace;
    };
    const Wiring wirings[] = { { 0u, false }, { 0u, true },  { 1u, false }, { 2u, false },
                               { 4u, false }, { 8u, false }, { 15u, false } };

    std::mt19937 rng (17u);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    std::vector<float> buffers[4];
    for (auto& b : buffers)
        b.resize (longest);
    float control = 0.0f;

    CountsTotal total;
    int played = 0;
    size_t step = 0;
    for (double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        LV2_Handle h = d->instantiate (d, rate, "", noFeatures);
        ASSERT_NE (h, nullptr) << rate;
        d->connect_port (h, amountPort, &control);
        d->activate (h);
        for (const auto& wiring : wirings)
            for (int n : lengths)
            {
                // Everything is set up outside the counted part; only run() is counted.
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffers[ch][static_cast<size_t> (i)] = noise (rng);
                if (step % 5 == 4 && n > 0)
                    buffers[0][static_cast<size_t> (n / 2)] = badInput[step % 2];
                for (std::uint32_t port = 0; port < 4; ++port)
                {
                    float* data = buffers[wiring.inPlace && port >= 2 ? port - 2 : port].data();
                    d->connect_port (h, port, (wiring.unconnected >> port) & 1u ? nullptr : data);
                }
                control = amounts[step % std::size (amounts)];

                Counts c;
                {
                    CountingScope scope;
                    d->run (h, static_cast<std::uint32_t> (n));
                    c = scope.take();
                }
                total.add (c);
                ++played;
                ++step;
            }
        d->deactivate (h);
        d->cleanup (h);
    }

    const auto what = std::to_string (played) + " runs";
    EXPECT_EQ (total.sum.allocations, 0) << what;
    EXPECT_EQ (total.sum.releases, 0) << what;
    EXPECT_EQ (total.sum.locks, 0) << what;
    EXPECT_EQ (total.sum.syscalls, 0) << what << "; first system call of each such run: "
                                  << testing::PrintToString (total.syscallNumbers);
    EXPECT_EQ (played, 4 * static_cast<int> (std::size (wirings) * std::size (lengths)));
}
