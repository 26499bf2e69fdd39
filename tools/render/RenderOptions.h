// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What brevane-render is asked to do, and how its command line says so.

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevane::render
{

// From the start of the block in which `seconds` falls, Amount is `amount`.
struct AutomationPoint
{
    double seconds = 0.0;
    float amount = 0.0f;
};

struct RenderSettings
{
    juce::File input;     // none: the built-in demo clip
    juce::File output;    // stereo .wav or .flac
    juce::File plot;      // none: no picture
    juce::File dryOutput; // the demo's unprocessed clip; none for a file
    float amount = 0.5f;  // normalised, as a host hands it to the plug-in
    std::vector<AutomationPoint> automation; // in time order
    int blockSize = 512;
    int bitDepth = 24; // 16, 24, or 32 for 32-bit float
    bool quiet = false;

    bool isDemo() const { return input == juce::File(); }
};

struct CommandLine
{
    RenderSettings settings;
    bool showHelp = false;
    juce::String error; // a usage error; the settings are not to be used

    // A batch (--out-dir): one render each, with `settings`' options; empty for a single render.
    std::vector<RenderSettings> batch;
    juce::StringArray batchNames; // the inputs as the summary names them
    juce::File outDir;
    int jobs = 0; // workers; 0: one per core

    bool isBatch() const { return outDir != juce::File(); }
};

constexpr int maxBlockSize = 65536;
constexpr int maxJobs = 1024;

// What a folder given as an input contributes to a batch: its audio files by extension (not its
// hidden files, nor its sub-folders), in name order.
juce::Array<juce::File> audioFilesIn (const juce::File& folder);

// "0.5", or a host percentage such as "50 %" or "50%" (which is 0.5). Empty unless the value
// is a finite number within 0..1.
std::optional<float> parseAmount (const juce::String& text);

// "seconds:value" points separated by commas, semicolons or line breaks, values as for
// parseAmount. The points come back in time order (points at the same time keep their order).
std::optional<std::vector<AutomationPoint>> parseAutomation (const juce::String& text, juce::String& error);

// Relative paths are resolved against workingDirectory.
CommandLine parseCommandLine (const juce::StringArray& args, const juce::File& workingDirectory);

juce::String usageText();

} // namespace brevane::render
