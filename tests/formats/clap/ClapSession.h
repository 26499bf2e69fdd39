// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One activated instance of the built CLAP plug-in playing noise, Amount moved by parameter events
// at sample offsets, with the reference model playing along segment by segment: every block's
// output is compared with the model's, bit for bit. It has what the careless-host scenarios
// (support/HostScenarios.h) expect of a session.

#pragma once

#include "formats/clap/ClapTestHost.h"
#include "support/ReferenceWidener.h"
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace clap_test
{

using testing_support::Channels;

struct Wiring
{
    const char* name = "separate buffers";
    bool monoSource = false; // a one-channel input buffer
    bool inPlace = false;    // the output channels are the input's buffers
};

struct Change
{
    std::uint32_t time;
    double value;
};

class Session
{
public:
    static constexpr float guard = 12345.0f;
    static constexpr int guardFrames = 16;

    explicit Session (double rate, std::uint32_t seed = 1u) : instance (host), rng (seed)
    {
        EXPECT_NE (instance.plugin, nullptr);
        if (instance.plugin != nullptr)
            activate (rate);
    }

    bool ok() const { return instance.plugin != nullptr && active; }

    // As a host that (re)starts the instance at a rate.
    void activate (double rate)
    {
        const auto* p = instance.plugin;
        if (active)
        {
            p->stop_processing (p);
            p->deactivate (p);
        }
        active = p->activate (p, rate, 1, 8192);
        EXPECT_TRUE (active) << rate;
        if (active)
        {
            EXPECT_TRUE (p->start_processing (p));
        }
        model.prepare (rate);
    }

    // The next block starts with an Amount event (the scenarios' way to move Amount).
    void setAmount (float v) { pending.push_back ({ 0, v }); }

    testing::AssertionResult play (int n, float bad = 0.0f, int badFrom = -1)
    {
        return play (n, Wiring {}, bad, badFrom);
    }

    testing::AssertionResult play (int n, const Wiring& w, float bad = 0.0f, int badFrom = -1)
    {
        const auto frames = static_cast<size_t> (std::max (n, 0));
        auto in = testing_support::noise (w.monoSource ? 1 : 2, n, static_cast<std::uint32_t> (rng()));
        if (badFrom >= 0)
            for (auto& ch : in)
                std::fill (ch.begin() + badFrom, ch.end(), bad);

        std::vector<std::vector<float>> buffers (4, std::vector<float> (frames + guardFrames, guard));
        for (size_t ch = 0; ch < in.size(); ++ch)
            std::copy (in[ch].begin(), in[ch].end(), buffers[ch].begin());
        float* inChannels[2] = { buffers[0].data(), buffers[1].data() };
        float* outChannels[2] = { w.inPlace ? buffers[0].data() : buffers[2].data(),
                                  w.inPlace && ! w.monoSource ? buffers[1].data() : buffers[3].data() };

        clap_audio_buffer input {}, output {};
        input.data32 = inChannels;
        input.channel_count = w.monoSource ? 1u : 2u;
        output.data32 = outChannels;
        output.channel_count = 2;

        events.clear();
        for (const auto& c : pending)
            events.value (c.time, c.value);
        clap_process process {};
        process.frames_count = static_cast<std::uint32_t> (frames);
        process.audio_inputs = &input;
        process.audio_outputs = &output;
        process.audio_inputs_count = 1;
        process.audio_outputs_count = 1;
        process.in_events = &events.list;
        process.out_events = &sent.list;
        const auto status = instance.plugin->process (instance.plugin, &process);
        if (status != clapProcessContinue)
            return testing::AssertionFailure() << "process returned " << status;

        // The model: a segment per stretch between events, as a host means them.
        Channels modelIn { in.front(), in.back() };
        Channels expected (2, std::vector<float> (frames));
        std::uint32_t done = 0;
        auto segment = [&] (std::uint32_t to) {
            Channels part (2), out;
            for (int ch = 0; ch < 2; ++ch)
                part[static_cast<size_t> (ch)].assign (modelIn[static_cast<size_t> (ch)].begin() + done,
                                                       modelIn[static_cast<size_t> (ch)].begin() + to);
            model.block (part, out, static_cast<int> (to - done), current);
            for (int ch = 0; ch < 2; ++ch)
                std::copy (out[static_cast<size_t> (ch)].begin(), out[static_cast<size_t> (ch)].end(),
                           expected[static_cast<size_t> (ch)].begin() + done);
        };
        for (const auto& c : pending)
        {
            const auto at = std::min (std::max (c.time, done), static_cast<std::uint32_t> (frames));
            if (at > done)
            {
                segment (at);
                done = at;
            }
            current = usable (c.value);
        }
        segment (static_cast<std::uint32_t> (frames));
        pending.clear();

        lastOutput.clear();
        for (int k = 0; k < 2; ++k)
        {
            const float* out = outChannels[k];
            for (size_t i = frames; i < frames + guardFrames; ++i)
                if (out[i] != guard)
                    return testing::AssertionFailure() << w.name << ": output " << k << " written past the block";
            lastOutput.emplace_back (out, out + frames);
        }
        if (badFrom >= 0 && ! std::isfinite (bad))
        {
            model.startNetworkAfresh();
            return testing::AssertionSuccess();
        }
        if (auto r = testing_support::sameAsModel (lastOutput, expected, n); ! r)
            return r << " (" << w.name << ")";
        return testing::AssertionSuccess();
    }

    // A host's double as the formulas use it: NaN and below 0 give 0, above 1 gives 1.
    static float usable (double v) { return ! (v >= 0.0) ? 0.0f : v > 1.0 ? 1.0f : static_cast<float> (v); }

    bool outputIsFinite() const { return testing_support::allFinite (lastOutput); }
    double outputRms() const { return testing_support::rms (lastOutput); }

    Host host;
    Instance instance;
    bool active = false;
    std::mt19937 rng;
    reference::Widener model;
    float current = 0.0f;
    std::vector<Change> pending;
    InputEvents events;
    OutputEvents sent;
    Channels lastOutput;
};

} // namespace clap_test
