// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The careless-host adapter for the built CLAP plug-in under our CLAP test host (dlopen, or
// LoadLibrary under Wine). Amount moves by a parameter event at the start of the next block; the
// state stream has its own test (tests/formats/clap).

#include "formats/careless/CarelessHost.h"

#include "formats/clap/ClapSession.h"

namespace careless
{
namespace
{
class ClapHost final : public Host
{
public:
    ClapHost (double rate, std::uint32_t seed) : session (rate, seed) {}

    bool ok() const override { return session.ok(); }

    // Activated for blocks of up to 8192 frames whatever the host announces.
    void prepare (double rate, int) override { session.activate (rate); }

    void stop() override
    {
        if (! session.active)
            return;
        const auto* p = session.instance.plugin;
        p->stop_processing (p);
        p->deactivate (p);
        session.active = false;
    }

    void setAmount (float v) override { session.setAmount (v); }
    testing::AssertionResult play (int n, float bad, int badFrom) override { return session.play (n, bad, badFrom); }
    bool outputIsFinite() const override { return session.outputIsFinite(); }
    double outputRms() const override { return session.outputRms(); }

    void restartModel (double rate) override
    {
        session.model = reference::Widener {};
        session.model.prepare (rate);
    }

    std::vector<std::uint8_t> saveState() override
    {
        ADD_FAILURE() << "the CLAP state stream has its own test";
        return {};
    }
    void restoreState (const std::vector<std::uint8_t>&) override { ADD_FAILURE() << "not used for CLAP"; }
    float amount() override { return static_cast<float> (session.instance.value()); }
    int processOnly (const Channels&, int) override
    {
        ADD_FAILURE() << "not used for CLAP";
        return 0;
    }

private:
    clap_test::Session session;
};
} // namespace

std::unique_ptr<Host> openClap (double rate, std::uint32_t seed) { return std::make_unique<ClapHost> (rate, seed); }

} // namespace careless
