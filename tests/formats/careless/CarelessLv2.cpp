// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The careless-host adapter for the built LV2 plug-in, hosted through lilv. LV2 fixes the rate at
// instantiation: at another rate the host makes a new instance, at the same one it deactivates and
// activates the instance it has. Amount is the host's control port, so the host keeps no state of
// the plug-in's to save.

#include "formats/careless/CarelessHost.h"

#include "formats/lv2/Lv2Session.h"

namespace careless
{
namespace
{
class Lv2Host final : public Host
{
public:
    Lv2Host (double sampleRate, std::uint32_t seed) :
        session (std::make_unique<lv2_test::Session> (sampleRate, seed)), rate (sampleRate), nextSeed (seed + 1u)
    {
    }

    bool ok() const override { return session->ok(); }

    void prepare (double newRate, int) override
    {
        if (newRate != rate)
        {
            session = std::make_unique<lv2_test::Session> (newRate, nextSeed++);
            rate = newRate;
            if (! session->ok())
                return;
            session->setAmount (value);
            active = true;
            return;
        }
        if (active)
            session->deactivate();
        session->activate (rate);
        active = true;
    }

    void stop() override
    {
        if (active)
            session->deactivate();
        active = false;
    }

    void setAmount (float v) override
    {
        value = v;
        session->setAmount (v);
    }

    testing::AssertionResult play (int n, float bad, int badFrom) override { return session->play (n, bad, badFrom); }
    bool outputIsFinite() const override { return session->outputIsFinite(); }
    double outputRms() const override { return session->outputRms(); }

    void restartModel (double r) override
    {
        session->model = reference::Widener {};
        session->model.prepare (r);
    }

    std::vector<std::uint8_t> saveState() override
    {
        ADD_FAILURE() << "LV2 has no state of the plug-in's for the host to save";
        return {};
    }
    void restoreState (const std::vector<std::uint8_t>&) override { ADD_FAILURE() << "LV2 restores no state"; }
    float amount() override { return session->control; }
    int processOnly (const Channels&, int) override
    {
        ADD_FAILURE() << "not used for LV2";
        return 0;
    }

private:
    std::unique_ptr<lv2_test::Session> session;
    double rate;
    std::uint32_t nextSeed;
    bool active = true; // the session activates its instance
    float value = 0.0f;
};
} // namespace

std::unique_ptr<Host> openLv2 (double rate, std::uint32_t seed) { return std::make_unique<Lv2Host> (rate, seed); }

} // namespace careless
