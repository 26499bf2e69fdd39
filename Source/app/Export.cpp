// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Export.h"

#include <cstdio>

namespace brevane::app
{

juce::String amountArgument (float amount)
{
    char text[32];
    // Nine significant digits give back every float exactly; 0.1f, for one, prints as 0.100000001.
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (amount));
    return text;
}

juce::String equivalentCommand (const Clip& clip, const juce::File& target, float amount)
{
    // With no input the renderer renders the demo clip.
    const auto input = clip.isDemo() ? juce::String() : clip.file.getFullPathName().quoted() + " ";
    // Both paths are quoted, and for the demo clip no input path is written at all.
    return "brevane-render " + input + "--amount " + amountArgument (amount) + " -o " +
           target.getFullPathName().quoted();
}

render::RenderOutcome exportWidened (const Clip& clip, const juce::File& target, float amount,
                                     const render::ProgressCallback& progress)
{
    render::RenderSettings settings;
    // The render reads the file from disk again rather than the clip's buffer; the demo clip gives
    // an empty File here, matching the command line's missing input.
    settings.input = clip.file;
    settings.output = target;
    settings.amount = amount;
    settings.quiet = true;
    return render::renderFile (settings, progress);
}

} // namespace brevane::app
