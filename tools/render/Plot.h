// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The render's picture: the input's and the output's vectorscope (mid up, left up-left), the
// headline figures, and the correlation of both over time with the Amount that was applied.

#pragma once

#include "Analysis.h"
#include "RenderOptions.h"

#include <juce_graphics/juce_graphics.h>

namespace brevane::render
{

struct PlotCaption
{
    juce::String title;   // the input's name
    juce::String details; // rate, channels, length, Amount
};

constexpr int plotWidth = 1200;
constexpr int plotHeight = 800;

juce::String plotDetails (const Summary& summary, const RenderSettings& settings);

juce::Image drawPlot (const RenderAnalysis& analysis, const PlotCaption& caption);

bool writePng (const juce::Image& image, juce::OutputStream& stream);

} // namespace brevane::render
