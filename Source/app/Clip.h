// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the player plays: a whole file (or the built-in demo clip) read into memory through the
// renderer's reader, so the player accepts and refuses exactly what brevane-render does.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace brevane::app
{

struct Clip
{
    juce::AudioBuffer<float> audio; // one or two channels, at `sampleRate`
    double sampleRate = 0.0;
    juce::File file;          // none: the built-in demo clip
    juce::String title;       // "Demo clip", or the file's name
    juce::String description; // "WAV file, stereo, 44100 Hz"
    juce::String warning;     // read to its real end, but the user should know this

    bool isDemo() const { return file == juce::File(); }
    juce::int64 length() const noexcept { return audio.getNumSamples(); }
};

// Longer files are refused: the player holds the whole clip in memory (export reads the file
// again block by block and has no such limit).
constexpr double maxClipSeconds = 30.0 * 60.0;
constexpr juce::int64 maxClipFrames = juce::int64 (1) << 27; // 1 GB of stereo samples

std::unique_ptr<Clip> readDemoClip();

// Nothing on failure, and `error` says why, in the renderer's words.
std::unique_ptr<Clip> readClip (const juce::File& file, juce::String& error);

} // namespace brevane::app
