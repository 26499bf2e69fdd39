// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The ramp that carries Amount's changes over 50 ms, sample by sample.

#include "WideningEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

TEST (ValueRamp, RisesLinearlyOverItsLengthThenHoldsTheTarget)
{
    brevane::ValueRamp ramp;
    ramp.setLength (static_cast<int> (44100.0 * 0.05));
    ASSERT_EQ (ramp.length, 2205);
    ramp.setTarget (1.0);

    int firstFullGain = -1;
    for (int i = 1; i <= 2205; ++i)
    {
        const double w = ramp.next();
        ASSERT_NEAR (w, i / 2205.0, 1e-12) << i;
        if (firstFullGain < 0 && 2.0 * w >= 1.0)
            firstFullGain = i;
    }
    EXPECT_EQ (ramp.samplesLeft, 0);
    EXPECT_EQ (firstFullGain, 1103); // gain reaches 1 about half-way
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (ramp.next(), 1.0); // exactly the target once the ramp has run
}

TEST (ValueRamp, NewTargetMidRampContinuesFromTheRunningValue)
{
    brevane::ValueRamp ramp;
    ramp.setLength (2205);
    ramp.setTarget (1.0);
    double last = 0.0;
    for (int i = 0; i < 1000; ++i)
        last = ramp.next();

    ramp.setTarget (0.2);
    EXPECT_EQ (ramp.samplesLeft, 2205); // a full length again
    const double step = (0.2 - last) / 2205.0;
    for (int i = 1; i <= 2205; ++i)
    {
        const double w = ramp.next();
        ASSERT_NEAR (w - last, step, 1e-12) << "jump at sample " << i;
        last = w;
    }
    EXPECT_NEAR (last, 0.2, 1e-12);
    EXPECT_EQ (ramp.next(), 0.2);
}

// A ramp lasts 50 ms at the rate, and at least one sample: below 20 Hz, where 50 ms is less than
// a sample, a new value arrives at the next sample and the reciprocal of the length stays finite.
// At every rate the ramp arrives at its last sample, not before, and then holds the target.
TEST (ValueRamp, LastsFiftyMillisecondsAndAtLeastOneSample)
{
    const std::pair<double, int> cases[] = { { 44100.0, 2205 }, { 48000.0, 2400 }, { 96000.0, 4800 },
                                             { 192000.0, 9600 }, { 22050.0, 1102 }, { 19.0, 1 },
                                             { 1.0, 1 },         { 0.0, 1 } };
    for (const auto& [rate, length] : cases)
    {
        brevane::ValueRamp ramp;
        ramp.setLength (brevane::ValueRamp::lengthFor (rate));
        ASSERT_EQ (ramp.length, length) << rate;
        ramp.setTarget (0.6);
        for (int i = 1; i < length; ++i)
            ASSERT_LT (ramp.next(), 0.6) << rate << " Hz, sample " << i;
        EXPECT_NEAR (ramp.next(), 0.6, 1e-12) << rate;
        EXPECT_EQ (ramp.samplesLeft, 0) << rate;
        EXPECT_EQ (ramp.next(), 0.6) << rate;
        EXPECT_TRUE (std::isfinite (ramp.invLength)) << rate;
    }
}
