// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace testing_support
{

// Several audio threads play many plug-in instances at the same time, as a host with a large
// session does: thread t plays instances t, t + numThreads, ... for `rounds` rounds, each block of a
// random length below 2048 frames. play (index, frames) returns whether the block came out right.
// All threads start together so that they really overlap. Returns one message per thread, empty
// where every block was right; a thread stops at its first failure.
template <typename Play>
std::vector<std::string> playFromThreads (int numInstances, int numThreads, int rounds, const std::string& what, Play play)
{
    std::atomic<int> ready { 0 };
    std::vector<std::string> failures (static_cast<size_t> (numThreads));
    std::vector<std::thread> threads;
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            ++ready;
            while (ready.load() < numThreads)
                std::this_thread::yield();
            std::mt19937 rng (static_cast<std::uint32_t> (t));
            auto& failure = failures[static_cast<size_t> (t)];
            for (int round = 0; round < rounds && failure.empty(); ++round)
                for (int i = t; i < numInstances; i += numThreads)
                {
                    const int n = static_cast<int> (rng() % 2048u);
                    if (const testing::AssertionResult result = play (i, n); ! result)
                    {
                        failure = what + " " + std::to_string (i) + ": " + result.message();
                        break;
                    }
                }
        });
    for (auto& thread : threads)
        thread.join();
    return failures;
}

} // namespace testing_support
