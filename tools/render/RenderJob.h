// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One render: read the input block by block, run it through BrevaneAudioProcessor as a host
// would, write the stereo result, measure it, and draw the plot. Every file is written under a
// temporary name in its own folder and renamed only when everything has succeeded.

#pragma once

#include "Analysis.h"
#include "RenderOptions.h"

#include <functional>
#include <memory>

namespace brevane::render
{

// Rates below this are not audio the widener is meant for.
constexpr double minSampleRate = 8000.0;

// True when the rate is at least minSampleRate and the engine gives its full delay (6 ms at
// Amount 1) there.
bool engineTakesRate (double sampleRate) noexcept;

// The highest rate engineTakesRate accepts, in Hz (whole): the engine's.
double maxSampleRate() noexcept;

struct RenderOutcome
{
    juce::String error; // empty on success; nothing was written then
    juce::String inputDescription;  // "WAV file, mono, 44100 Hz"
    juce::String outputDescription; // "WAV, 24-bit"
    std::unique_ptr<RenderAnalysis> analysis;
    double processingSeconds = 0.0; // reading, processing, measuring and writing the audio
    int automationPointsAfterEnd = 0;

    bool ok() const noexcept { return error.isEmpty(); }
};

// Called between blocks with the fraction done; returning false cancels the render.
using ProgressCallback = std::function<bool (double fraction)>;

RenderOutcome renderFile (const RenderSettings& settings, const ProgressCallback& progress = {});

} // namespace brevane::render
