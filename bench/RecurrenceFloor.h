// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace bench
{
struct RecurrenceState
{
    double v[5][4] {};
};

// Defined only in builds for x86-64 (compiled with -mavx); call only where the CPU has AVX.
void runRecurrenceOnly (const float* inL, const float* inR, float* outL, float* outR, int numSamples, RecurrenceState& state);
} // namespace bench
