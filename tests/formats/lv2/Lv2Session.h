// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A host playing one instance of the built LV2 plug-in through lilv, Amount on its control port,
// with the reference model playing along: every block's output is compared with the model's, bit
// for bit. How the host wires its buffers is up to the test (Wiring).

#pragma once

#include "formats/lv2/Lv2TestHost.h"
#include "support/ReferenceWidener.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lv2_test
{

using testing_support::Channels;

// How the host connects the audio ports for a block.
struct Wiring
{
    const char* name = "separate buffers";
    bool monoSource = false; // one buffer on both inputs
    bool inPlace = false;    // each output shares its input's buffer
    bool crossed = false;    // each output shares the other input's buffer
    bool unconnected[4]{};   // in_1, in_2, out_1, out_2 connected to NULL

    friend void PrintTo (const Wiring& w, std::ostream* os) { *os << w.name; }
};

class Session
{
public:
    // Written past the block's end in every output buffer: must be there after the run.
    static constexpr float guard = 12345.0f;
    static constexpr int guardFrames = 16;

    explicit Session (double rate, std::uint32_t seed = 1u, const LV2_Feature* const* features = nullptr) :
        plugin (Instance::create (rate, features)), rng (seed)
    {
        EXPECT_NE (plugin, nullptr) << "the plug-in did not instantiate at " << rate << " Hz";
        if (plugin == nullptr)
            return;
        plugin->connect (Ports::get().amount, &control);
        activate (rate);
    }

    bool ok() const { return plugin != nullptr; }

    // As a host that (re)starts the instance: activate takes the instantiation rate.
    void activate (double rate)
    {
        plugin->activate();
        model.prepare (rate);
    }
    void deactivate() { plugin->deactivate(); }

    // The control port's value for the next block; the model gets it as the processor would.
    void setAmount (float v)
    {
        control = v;
        value = v;
    }

    // The host disconnects the control port: the plug-in keeps the value it last read.
    void disconnectAmount() { plugin->connect (Ports::get().amount, nullptr); }

    // Plays n frames of noise. A `bad` value, when given, fills the input from `badFrom` on; when
    // it is not finite the block is not compared and the model starts its network afresh, as the
    // engine does.
    testing::AssertionResult play (int n, float bad = 0.0f, int badFrom = -1)
    {
        return play (n, Wiring{}, bad, badFrom);
    }

    testing::AssertionResult play (int n, const Wiring& w, float bad = 0.0f, int badFrom = -1)
    {
        const auto frames = static_cast<size_t> (std::max (n, 0));
        auto in = testing_support::noise (w.monoSource ? 1 : 2, n, static_cast<std::uint32_t> (rng()));
        if (badFrom >= 0)
            for (auto& ch : in)
                std::fill (ch.begin() + badFrom, ch.end(), bad);

        // Four host buffers; inputs first, then what the wiring says about the outputs.
        std::vector<float> a (frames + guardFrames, guard), b (frames + guardFrames, guard);
        std::vector<float> c (frames + guardFrames, guard), d (frames + guardFrames, guard);
        std::copy (in.front().begin(), in.front().end(), a.begin());
        std::copy (in.back().begin(), in.back().end(), b.begin());
        float* inL = a.data();
        float* inR = w.monoSource ? a.data() : b.data();
        float* outL = w.inPlace ? inL : w.crossed ? inR : c.data();
        float* outR = w.inPlace ? (w.monoSource ? b.data() : inR) : w.crossed ? inL : d.data();
        if (w.monoSource && w.crossed)
            outL = b.data(), outR = a.data();

        const auto& p = Ports::get();
        float* wired[4] = { inL, inR, outL, outR };
        const std::uint32_t ports[4] = { p.inL, p.inR, p.outL, p.outR };
        for (int k = 0; k < 4; ++k)
            plugin->connect (ports[k], w.unconnected[k] ? nullptr : wired[k]);

        plugin->run (static_cast<std::uint32_t> (frames));

        // The model hears silence where an input was not connected.
        Channels modelIn{ in.front(), in.back() };
        for (int k = 0; k < 2; ++k)
            if (w.unconnected[k])
                std::fill (modelIn[static_cast<size_t> (k)].begin(), modelIn[static_cast<size_t> (k)].end(), 0.0f);
        Channels expected;
        model.block (modelIn, expected, n, value);

        lastOutput.clear();
        for (int k = 0; k < 2; ++k)
        {
            if (w.unconnected[2 + k])
                continue;
            const float* out = wired[2 + k];
            for (size_t i = frames; i < frames + guardFrames; ++i)
                if (out[i] != guard)
                    return testing::AssertionFailure()
                           << w.name << ": output " << k << " written past the block of " << n;
            lastOutput.emplace_back (out, out + frames);
        }

        if (badFrom >= 0 && !std::isfinite (bad))
        {
            model.startNetworkAfresh();
            return testing::AssertionSuccess();
        }
        Channels expectedConnected;
        for (int k = 0; k < 2; ++k)
            if (!w.unconnected[2 + k])
                expectedConnected.push_back (expected[static_cast<size_t> (k)]);
        if (auto r = testing_support::sameAsModel (lastOutput, expectedConnected, n); !r)
            return r << " (" << w.name << ")";
        return testing::AssertionSuccess();
    }

    bool outputIsFinite() const { return testing_support::allFinite (lastOutput); }
    double outputRms() const { return testing_support::rms (lastOutput); }

    std::unique_ptr<Instance> plugin;
    std::mt19937 rng;
    reference::Widener model;
    float control = 0.0f; // the host's control port value
    float value = 0.0f;   // what the model is given
    Channels lastOutput;
};

} // namespace lv2_test
