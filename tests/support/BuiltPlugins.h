// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built VST3 plug-in, loaded through the framework's own hosting classes the way a host loads
// it: from the file on disk, never through our classes. Load on the message thread.

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace testing_support
{

struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

inline LoadedPlugin loadPlugin (juce::AudioPluginFormat& format, const juce::String& identifier, double rate,
                                int blockSize)
{
    LoadedPlugin loaded;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.size() != 1)
    {
        ADD_FAILURE() << "found " << found.size() << " plug-ins in " << identifier;
        return loaded;
    }
    loaded.description = *found[0];

    juce::String error;
    loaded.instance = format.createInstanceFromDescription (loaded.description, rate, blockSize, error);
    EXPECT_NE (loaded.instance, nullptr) << error;
    return loaded;
}

// BREVANE_VST3_UNDER_TEST names another copy to load instead of the build's (an installed one).
inline LoadedPlugin loadVst3 (double rate = 48000.0, int blockSize = 256)
{
    static juce::VST3PluginFormat format;
    const auto path = juce::SystemStats::getEnvironmentVariable ("BREVANE_VST3_UNDER_TEST", BREVANE_VST3_BUNDLE);
    return loadPlugin (format, juce::File (path).getFullPathName(), rate, blockSize);
}

// The plug-in's own parameters, as a host lists them; hosts may add a bypass of their own.
inline juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* p : instance.getParameters())
        if (p != instance.getBypassParameter())
            result.add (p);
    return result;
}

inline juce::AudioProcessorParameter* amountOf (juce::AudioPluginInstance& instance)
{
    auto params = ownParameters (instance);
    return params.size() == 1 ? params[0] : nullptr;
}

inline juce::AudioProcessor::BusesLayout stereoOutLayout (int inputs = 2)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}

} // namespace testing_support
