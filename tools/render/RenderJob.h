// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One render: read the input block by block, run it through BrevaneAudioProcessor as a host
// would, write the stereo result, measure it, and draw the plot. Every file is written under a
// temporary name in its own folder and renamed only when everything has succeeded.

#pragma once

#include "Analysis.h"
#include "AudioInput.h"
#include "RenderOptions.h"

#include <functional>
#include <memory>

namespace brevane::render
{

// Automation as a host delivers it: every point that falls inside a block is applied before
// that block, the last one winning; the processor reads Amount once per block.
class AutomationCursor
{
public:
    AutomationCursor (const std::vector<AutomationPoint>& points, float initialAmount, double sampleRate);

    // The Amount for the block of numFrames frames that starts at frame `start`; blocks in order.
    float amountForBlock (juce::int64 start, int numFrames);
    int pointsNotReached() const noexcept { return static_cast<int> (frames.size() - next); }

private:
    std::vector<juce::int64> frames;
    std::vector<float> amounts;
    size_t next = 0;
    float amount;
};

struct RenderOutcome
{
    juce::String error; // empty on success; nothing was written then
    juce::String inputDescription;  // "WAV file, mono, 44100 Hz"
    juce::String outputDescription; // "WAV, 24-bit"
    std::unique_ptr<RenderAnalysis> analysis;
    double processingSeconds = 0.0; // reading, processing, measuring and writing the audio
    int automationPointsAfterEnd = 0;
    juce::StringArray warnings; // the render succeeded, but the user should know these

    bool ok() const noexcept { return error.isEmpty(); }
};

// Called between blocks with the fraction done; returning false cancels the render.
using ProgressCallback = std::function<bool (double fraction)>;

RenderOutcome renderFile (const RenderSettings& settings, const ProgressCallback& progress = {});

} // namespace brevane::render
