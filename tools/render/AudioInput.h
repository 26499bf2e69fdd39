// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Opening an audio file from anywhere: its real figures read from the header (unsigned, as
// written), what Brevane accepts checked before any decoder is given the file, and the audio read
// in order to its real end. The length read is the smaller of what the header says and what the
// file holds: for PCM WAV, RF64, AIFF and AIFC that is worked out from the stream's length; the
// codecs (FLAC, Ogg Vorbis) are decoded until they stop. Nothing is allocated by a header's word.

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace brevane::render
{

// Rates below this are not audio the widener is meant for.
constexpr double minSampleRate = 8000.0;

// True when the rate is at least minSampleRate and the engine gives its full delay (6 ms at
// Amount 1) there.
bool engineTakesRate (double sampleRate) noexcept;

// The highest rate engineTakesRate accepts, in Hz (whole): the engine's.
double maxSampleRate() noexcept;

juce::String formatRate (double rate); // "44100 Hz", "22050.50 Hz"

// What the file says about itself, as written.
struct InputFigures
{
    juce::String format;           // "WAV", "RF64", "AIFF", "AIFC", "FLAC", "Ogg Vorbis", "synthesised"
    juce::uint32 channels = 0;
    double sampleRate = 0.0;
    juce::uint32 bitsPerSample = 0;
    juce::int64 declaredFrames = -1; // what the header says; -1 when it does not say
    juce::int64 heldFrames = -1;     // what the stream really holds (PCM); -1 until decoded
};

class AudioInput
{
public:
    virtual ~AudioInput() = default;

    // `name` is what messages call the input. Empty on success, else why not; `error` names the
    // file's figures and what Brevane takes.
    static std::unique_ptr<AudioInput> open (const juce::File& file, juce::String& error);
    static std::unique_ptr<AudioInput> open (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                                             juce::String& error);
    static std::unique_ptr<AudioInput> demo();

    const InputFigures& figures() const noexcept { return info; }
    int numChannels() const noexcept { return static_cast<int> (info.channels); }
    double sampleRate() const noexcept { return info.sampleRate; }

    // How many frames to expect (for progress and the analysis' density): the header's figure,
    // bounded by what the stream holds where that is known. Reading may still end earlier.
    juce::int64 expectedFrames() const noexcept;

    // Reads the next frames, in order, into numChannels() channels. Returns how many were read:
    // fewer than asked only at the real end (the rest of dest is cleared). -1 on a read error.
    int read (float* const* dest, int numFrames);
    juce::int64 position() const noexcept { return framesRead; }

    // "WAV file, mono, 44100 Hz"
    juce::String description() const;
    // Set once the input has been read to its end and held less than its header said.
    juce::String shortfallWarning() const;

protected:
    AudioInput() = default;
    virtual int readFrames (float* const* dest, int numFrames) = 0;

    InputFigures info;
    juce::String name;
    juce::int64 framesRead = 0;
    bool ended = false;
};

// Empty when Brevane can widen audio with these figures, else a sentence that names them and
// what Brevane takes ("cannot widen NAME: it has 65535 channels; ...").
juce::String checkAccepted (const InputFigures& figures, const juce::String& name);

} // namespace brevane::render
