// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP plug-in's process() allocates nothing, frees nothing, takes no lock and makes no system
// call: the built binary loaded as a host loads it, across block lengths up to the activated
// maximum, rates, Amount events anywhere in the block (out of range and NaN too, and events not
// ours), mono and stereo input, in-place buffers and non-finite input. flush() is held to the
// same, as hosts may call it on the audio thread.

#include "RealtimeCounters.h"
#include "formats/clap/ClapTestHost.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using realtime::CountingScope;
using realtime::Counts;
using realtime::CountsTotal;

TEST (RealtimeSafety, ClapProcessAllocatesNothingTakesNoLockAndMakesNoSystemCall)
{
    clap_test::Host host;
    ASSERT_NE (clap_test::factory(), nullptr);

    constexpr int longest = 8192;
    const int lengths[] = { 0, 1, 2, 3, 7, 16, 64, 333, 512, 513, 1024, 4096, longest };
    const double amounts[] = { 0.0, 1.0, 0.5, 0.25, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -1.0, 2.0, 0.75 };
    std::mt19937 rng (31u);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    std::vector<float> buffers[4];
    for (auto& b : buffers)
        b.resize (longest);

    CountsTotal total;
    int played = 0;
    size_t step = 0;
    for (double rate : { 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        clap_test::Instance instance (host);
        const auto* p = instance.plugin;
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->activate (p, rate, 1, longest));
        ASSERT_TRUE (p->start_processing (p));
        const auto* params = instance.extension<clap_plugin_params> (clapExtParams);
        for (int wiring = 0; wiring < 3; ++wiring) // stereo, mono input, in place
            for (int n : lengths)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffers[ch][static_cast<size_t> (i)] = noise (rng);
                if (step % 5 == 4 && n > 0)
                    buffers[0][static_cast<size_t> (n / 2)] = std::numeric_limits<float>::infinity();
                float* ins[2] = { buffers[0].data(), buffers[1].data() };
                float* outs[2] = { buffers[wiring == 2 ? 0 : 2].data(), buffers[wiring == 2 ? 1 : 3].data() };
                clap_audio_buffer in { ins, nullptr, wiring == 1 ? 1u : 2u, 0, 0 };
                clap_audio_buffer out { outs, nullptr, 2, 0, 0 };
                clap_test::InputEvents events;
                clap_test::OutputEvents sent;
                sent.events.reserve (64);
                events.value (0, amounts[step % std::size (amounts)]);
                events.value (static_cast<std::uint32_t> (n / 3), amounts[(step + 1) % std::size (amounts)]);
                events.value (static_cast<std::uint32_t> (n / 2), 1.0, 9); // not ours
                events.value (static_cast<std::uint32_t> (n), 0.3);
                clap_process process { 0, static_cast<std::uint32_t> (n), nullptr, &in, &out, 1, 1,
                                       &events.list, &sent.list };

                Counts c;
                {
                    CountingScope scope;
                    p->process (p, &process);
                    if (step % 7 == 0)
                        params->flush (p, &events.list, &sent.list);
                    c = scope.take();
                }
                total.add (c);
                ++played;
                ++step;
            }
        p->stop_processing (p);
        p->deactivate (p);
    }

    const auto what = std::to_string (played) + " blocks";
    EXPECT_EQ (total.sum.allocations, 0) << what;
    EXPECT_EQ (total.sum.releases, 0) << what;
    EXPECT_EQ (total.sum.locks, 0) << what;
    EXPECT_EQ (total.sum.syscalls, 0) << what << "; first system call of each such block: "
                                  << testing::PrintToString (total.syscallNumbers);
    EXPECT_EQ (played, 4 * 3 * static_cast<int> (std::size (lengths)));
}
