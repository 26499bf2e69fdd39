// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The careless-host adapter for the built VST2 ABI plug-in, loaded with dlopen by our own host
// (tests/formats/hosts/Vst2Host.h). The in-place variant hands the plug-in the same buffers for
// input and output, as many hosts do.

#include "formats/careless/CarelessHost.h"

#include "formats/hosts/Vst2Host.h"
#include "support/ReferenceWidener.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace careless
{
namespace
{
using namespace vst2_host;

class Vst2Host final : public Host
{
public:
    Vst2Host (std::uint32_t seed, bool inPlaceBuffers) : rng (seed), inPlace (inPlaceBuffers)
    {
        if (fx.effect != nullptr)
            fx.open();
    }

    bool ok() const override { return fx.effect != nullptr; }

    // Switched on again while on when the host did not stop it first.
    void prepare (double rate, int announcedBlockSize) override
    {
        fx.start (static_cast<float> (rate), announcedBlockSize);
        model.prepare (static_cast<float> (rate));
    }

    void stop() override { fx.call (effMainsChanged, 0, 0); }

    void setAmount (float v) override
    {
        fx.effect->setParameter (fx.effect, 0, v);
        value = v;
    }

    testing::AssertionResult play (int n, float bad, int badFrom) override
    {
        const auto in = noise (2, n, static_cast<std::uint32_t> (rng()));
        // Never a null channel, not even for an empty block.
        Channels io (2, std::vector<float> (static_cast<size_t> (n + 1)));
        for (size_t ch = 0; ch < 2; ++ch)
            std::copy (in[ch].begin(), in[ch].end(), io[ch].begin());
        if (badFrom >= 0)
            for (auto& ch : io)
                for (int i = badFrom; i < n; ++i)
                    ch[static_cast<size_t> (i)] = bad;

        Channels out (2, std::vector<float> (static_cast<size_t> (n + 1), 12345.0f));
        float* inputs[2] = { io[0].data(), io[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        fx.effect->processReplacing (fx.effect, inputs, inPlace ? inputs : outputs, n);
        lastOutput = inPlace ? io : out;
        for (auto& ch : lastOutput)
            ch.resize (static_cast<size_t> (n));

        Channels expected;
        model.block (in, expected, n, value);
        if (badFrom >= 0 && ! std::isfinite (bad))
        {
            model.startNetworkAfresh();
            return testing::AssertionSuccess();
        }
        return testing_support::sameAsModel (lastOutput, expected, n);
    }

    bool outputIsFinite() const override { return testing_support::allFinite (lastOutput); }
    double outputRms() const override { return testing_support::rms (lastOutput); }

    void restartModel (double rate) override
    {
        model = reference::Widener {};
        model.prepare (rate);
    }

    // The bank chunk; the program chunk must hold the same bytes.
    std::vector<std::uint8_t> saveState() override
    {
        auto bank = fx.chunk (0);
        EXPECT_EQ (fx.chunk (1), bank) << "the program chunk differs from the bank chunk";
        return bank;
    }

    // As bank and as program chunk in turn.
    void restoreState (const std::vector<std::uint8_t>& state) override
    {
        auto bytes = state;
        fx.call (effSetChunk, restores++ % 2, static_cast<VstIntPtr> (bytes.size()), bytes.data());
    }

    float amount() override { return fx.effect->getParameter (fx.effect, 0); }

    int processOnly (const Channels& input, int n) override
    {
        Channels io = input;
        Channels out (2, std::vector<float> (static_cast<size_t> (std::max (n, 1))));
        float* inputs[2] = { io[0].data(), io[1].data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        fx.effect->processReplacing (fx.effect, inputs, inPlace ? inputs : outputs, n);
        const auto& result = inPlace ? io : out;
        int nonFinite = 0;
        for (const auto& ch : result)
            for (int i = 0; i < n; ++i)
                nonFinite += std::isfinite (ch[static_cast<size_t> (i)]) ? 0 : 1;
        return nonFinite;
    }

private:
    Vst2Effect fx;
    std::mt19937 rng;
    bool inPlace;
    reference::Widener model;
    float value = 0.0f;
    Channels lastOutput;
    int restores = 0;
};
} // namespace

// The rate is set when the host prepares.
std::unique_ptr<Host> openVst2 (double, std::uint32_t seed) { return std::make_unique<Vst2Host> (seed, false); }
std::unique_ptr<Host> openVst2InPlace (double, std::uint32_t seed) { return std::make_unique<Vst2Host> (seed, true); }

} // namespace careless
