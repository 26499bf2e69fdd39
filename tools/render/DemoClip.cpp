// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DemoClip.h"

#include "DemoSynth.h"

namespace brevane::render
{

static_assert (demoSampleRate == demoClipRate);

// The synthesis itself is framework-free (DemoSynth), shared with the browser page.
juce::AudioBuffer<float> synthesiseDemoClip()
{
    const auto samples = synthesiseDemoSamples();
    juce::AudioBuffer<float> clip (1, static_cast<int> (samples.size()));
    clip.copyFrom (0, 0, samples.data(), clip.getNumSamples());
    return clip;
}

} // namespace brevane::render
