// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brevane::render
{

constexpr double demoSampleRate = 48000.0;

// A few seconds of plucked notes over a simple beat, mono, made in code so the demo needs no
// file. The same every time.
juce::AudioBuffer<float> synthesiseDemoClip();

} // namespace brevane::render
