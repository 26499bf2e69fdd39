// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What every careless-host test expects of a session, whichever format it drives: a session has
// play (n[, bad, from]) comparing with the reference model, outputIsFinite() and outputRms().

#pragma once

#include "support/ReferenceWidener.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support
{

// Blocks of 512 frames after the host has done something odd: finite and not silent.
template <typename Session>
void expectSoundBlocks (Session& host, int blocks = 8)
{
    for (int b = 0; b < blocks; ++b)
    {
        static_cast<void> (host.play (512));
        EXPECT_TRUE (host.outputIsFinite());
        EXPECT_GT (host.outputRms(), 0.1);
    }
}

// A prepared session at Amount 0.8 gets a block with `value` from sample `from` on: every block
// after it, for more than a delay line's length, is the model's (a fresh network), finite and
// not silent.
template <typename Session>
void expectRecoveryFromBadInput (Session& host, float value, int from)
{
    host.setAmount (0.8f);
    for (int b = 0; b < 4; ++b)
        ASSERT_TRUE (host.play (256));

    static_cast<void> (host.play (256, value, from));

    const auto what = std::to_string (value) + " from sample " + std::to_string (from);
    for (int played = 0; played < reference::Widener::lineSize + 512; played += 256)
    {
        ASSERT_TRUE (host.play (256)) << what;
        ASSERT_TRUE (host.outputIsFinite()) << what;
        ASSERT_GT (host.outputRms(), 0.1) << what;
    }
}

} // namespace testing_support
