// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Exporting the widened clip: the renderer's own render, with its defaults (24-bit, blocks of 512),
// so the file is byte for byte what `brevane-render --amount A` writes.

#pragma once

#include "Clip.h"
#include "RenderJob.h"

namespace brevane::app
{

// The command line that writes the same file.
juce::String equivalentCommand (const Clip& clip, const juce::File& target, float amount);

// Amount as the command line takes it: enough digits to give back the very same value.
juce::String amountArgument (float amount);

render::RenderOutcome exportWidened (const Clip& clip, const juce::File& target, float amount,
                                     const render::ProgressCallback& progress = {});

} // namespace brevane::app
