// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the careless-host scenarios (tests/formats/test_careless_hosts.cpp) need of a format: one
// instance of the built plug-in, played through the format's own interface with the reference
// model playing along. Each format has a small adapter (Careless<Format>.cpp) that maps these
// calls onto its entry points.

#pragma once

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace careless
{

using testing_support::Channels;

class Host
{
public:
    virtual ~Host() = default;

    virtual bool ok() const = 0;

    // Starts processing at a rate, announcing a block size where the format has one. Called again
    // without stop() the host prepares a running instance (a format whose rate is fixed at
    // instantiation makes a new instance at another rate).
    virtual void prepare (double rate, int announcedBlockSize) = 0;
    virtual void stop() = 0;

    // As a host's automation does: the plug-in reads it at its next block.
    virtual void setAmount (float value) = 0;

    // n frames of noise through the plug-in and the model: the outputs must match bit for bit. A
    // `bad` value, when given, fills the input from `badFrom` on; when it is not finite the block
    // is not compared and the model starts its network afresh, as the engine does.
    virtual testing::AssertionResult play (int n, float bad = 0.0f, int badFrom = -1) = 0;
    virtual bool outputIsFinite() const = 0;
    virtual double outputRms() const = 0;

    // The model starts afresh at a rate: what blocks before the first prepare left is the
    // plug-in's business.
    virtual void restartModel (double rate) = 0;

    // The plug-in's state as the host saves it, restores it, and reads Amount back.
    virtual std::vector<std::uint8_t> saveState() = 0;
    virtual void restoreState (const std::vector<std::uint8_t>& state) = 0;
    virtual float amount() = 0;

    // One block straight to the plug-in, nothing compared: an audio thread's work while the host's
    // other thread saves and restores. Returns how many output samples were not finite.
    virtual int processOnly (const Channels& input, int n) = 0;
};

struct Format
{
    const char* name;
    std::unique_ptr<Host> (*open) (double rate, std::uint32_t seed);
    // The format lets a host process before it has started the plug-in (VST2, VST3; LV2 and CLAP
    // forbid it, and CLAP's refusal is its own test).
    bool processesBeforePrepare;
    // The format saves the plug-in's state itself (LV2's Amount is the host's control port).
    bool savesState;

    friend void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }
};

std::unique_ptr<Host> openVst3 (double rate, std::uint32_t seed);
std::unique_ptr<Host> openVst2 (double rate, std::uint32_t seed);
std::unique_ptr<Host> openVst2InPlace (double rate, std::uint32_t seed);
std::unique_ptr<Host> openLv2 (double rate, std::uint32_t seed);
std::unique_ptr<Host> openClap (double rate, std::uint32_t seed);

} // namespace careless
