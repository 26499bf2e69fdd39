// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The text report of a render, and the number formats it shares with the plot.

#pragma once

#include "RenderJob.h"

namespace brevane::render
{

juce::String formatDb (double db, int decimals = 1);       // "-3.2", "-inf", "+inf", "n/a" for NaN
juce::String formatLevelDbfs (double linear);              // "-3.2 dBFS", "-inf dBFS"
juce::String formatCorrelation (std::optional<double> c); // "+0.214", "n/a" for silence
juce::String hostPercent (float amount);                   // "50.00 %", as a host shows Amount
juce::String editorPercent (float amount);                 // "100%": the editor shows twice the host percentage
juce::String formatSeconds (double seconds);               // "4.00 s", "1 min 02.5 s"

juce::String formatReport (const RenderOutcome& outcome, const RenderSettings& settings);

} // namespace brevane::render
