// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace testing_support
{

// Records what a host would see of a parameter, in order: "begin", "end", or the value sent.
struct ParameterRecorder : juce::AudioProcessorParameter::Listener
{
    explicit ParameterRecorder (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~ParameterRecorder() override { param.removeListener (this); }

    void parameterValueChanged (int, float newValue) override { events.push_back (juce::String (newValue, 5).toStdString()); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& param;
    std::vector<std::string> events;
};

} // namespace testing_support
