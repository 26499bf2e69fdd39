// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// processBlock allocates nothing, frees nothing, takes no lock and makes no system call, once
// warmed up: across block
// sizes (longer than announced too), rates, mono and stereo input, Amount changes (out of range
// and NaN included) and the recovery from non-finite input.

#include "RealtimeCounters.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using realtime::CountingScope;
using realtime::Counts;
using realtime::CountsTotal;

namespace
{
// Keeps the compiler from dropping an allocation whose result is not used otherwise.
void* volatile sink = nullptr;
} // namespace

// The counters see what they are meant to see, so a zero below means something.
TEST (RealtimeCounters, SeeAllocationsFreesAndLocks)
{
    Counts c;
    {
        CountingScope scope;
        auto* p = new int (3);
        sink = p;
        delete p;
        sink = std::malloc (16);
        std::free (sink);
        std::vector<float> grows (100);
        sink = grows.data();
        std::mutex m;
        m.lock();
        m.unlock();
        juce::CriticalSection cs;
        const juce::ScopedLock sl (cs);
        juce::HeapBlock<float> block (64);
        sink = block.get();
        c = scope.take();
    }
    EXPECT_EQ (c.allocations, 4);
    EXPECT_EQ (c.releases, 2); // the vector and the heap block go after the count
    EXPECT_EQ (c.locks, 2);

    // What another thread does is not counted here.
    std::atomic<int> phase { 0 };
    std::thread other ([&] {
        while (phase.load() != 1)
            std::this_thread::yield();
        auto* p = new int (4);
        sink = p;
        delete p;
        phase = 2;
    });
    {
        CountingScope scope;
        phase = 1;
        while (phase.load() != 2)
            std::this_thread::yield();
        EXPECT_EQ (scope.take().allocations, 0);
    }
    other.join();
}

TEST (RealtimeCounters, SeeASystemCallAndCarryItOut)
{
    if (! realtime::canTrapSyscalls())
        GTEST_SKIP() << "this kernel cannot trap a thread's system calls";

    pid_t inside = 0;
    Counts c;
    {
        CountingScope scope;
        inside = getpid(); // a real system call each time
        c = scope.take();
    }
    EXPECT_EQ (c.syscalls, 1);
    EXPECT_EQ (c.firstSyscall, SYS_getpid);
    EXPECT_EQ (inside, getpid()); // the trapped call still did its work

    // Plain arithmetic and memory make none.
    {
        CountingScope scope;
        std::vector<int> values (64);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<int> (i * i);
        sink = values.data();
        c = scope.take();
    }
    EXPECT_EQ (c.syscalls, 0);
}

TEST (RealtimeSafety, ProcessBlockAllocatesNothingTakesNoLockAndMakesNoSystemCall)
{
    constexpr int announced = 512, longest = 8192;
    const int sizes[] = { 0, 1, 2, 3, 7, 16, 64, 333, announced, announced + 1, 4096, longest };
    const double rates[] = { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    const float amounts[] = { 0.0f, 1.0f, 0.5f, 0.25f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -1.0f, 2.0f, 0.75f };
    const float badInput[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity() };

    std::mt19937 rng (17u);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);

    for (int inputs : { 1, 2 })
        for (int outputs : { 2, 3 })
        {
            BrevaneAudioProcessor processor;
            processor.setPlayConfigDetails (inputs, outputs, 44100.0, announced);
            juce::AudioBuffer<float> buffer (std::max (inputs, outputs), longest);
            juce::MidiBuffer midi;

            // Everything is set up outside the counted part: the input, the view of the right
            // length, the parameter's new value. Only processBlock is counted.
            auto playCounted = [&] (int n, float bad, int& played) {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (ch, i, ch < inputs ? noise (rng) : 12345.0f);
                if (bad != 0.0f && n > 0)
                    buffer.setSample (0, n / 2, bad);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
                Counts c;
                {
                    CountingScope scope;
                    processor.processBlock (view, midi);
                    c = scope.take();
                }
                ++played;
                return c;
            };

            // Warm-up: one block before the first prepareToPlay, then one prepared.
            int played = 0;
            static_cast<void> (playCounted (64, 0.0f, played));
            processor.prepareToPlay (44100.0, announced);
            static_cast<void> (playCounted (64, 0.0f, played));

            CountsTotal total;
            played = 0;
            size_t step = 0;
            for (double rate : rates)
            {
                processor.prepareToPlay (rate, announced);
                for (int n : sizes)
                {
                    processor.getParameters()[0]->setValue (amounts[step % std::size (amounts)]);
                    const float bad = step % 5 == 4 ? badInput[step % std::size (badInput)] : 0.0f;
                    const auto c = playCounted (n, bad, played);
                    total.add (c);
                    ++step;
                }
            }
            const auto what = std::to_string (inputs) + " in, " + std::to_string (outputs) + " out, "
                            + std::to_string (played) + " blocks";
            EXPECT_EQ (total.sum.allocations, 0) << what;
            EXPECT_EQ (total.sum.releases, 0) << what;
            EXPECT_EQ (total.sum.locks, 0) << what;
            EXPECT_EQ (total.sum.syscalls, 0) << what << "; first system call of each such block: "
                                          << testing::PrintToString (total.syscallNumbers);
            EXPECT_EQ (played, static_cast<int> (std::size (rates) * std::size (sizes)));
        }
}
