// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The desktop app's player, without a window: it plays a clip (or the live input) through the
// plug-in's processor and hands the device what the user chose to hear. The dry signal is taken
// from the very samples the processor is given, so A and B stay sample-aligned, and the processor
// runs in both, so switching never restarts it. A/B and mono fold-down fade over a few
// milliseconds: switching makes no click.
//
// Threads: the transport's settings are atomics, set from the message thread and read by
// process(). setClip() and prepare() must not run while process() does (the app takes its audio
// callback off the device for them).

#pragma once

#include "Clip.h"
#include "PluginProcessor.h"

#include <atomic>
#include <memory>

namespace brevane::app
{

// The last few thousand output frames, for a vectorscope: written by the audio thread, read by
// the message thread, without a lock (the reader may see a block half overwritten: a scope does
// not mind). Relaxed atomics cost a plain store and load.
class ScopeFeed
{
public:
    static constexpr int size = 4096;

    void push (const float* left, const float* right, int numFrames) noexcept;
    // Copies the latest `size` frames, oldest first.
    void latest (float* left, float* right) const noexcept;

private:
    std::atomic<float> l[size]{}, r[size]{};
    std::atomic<int> written{ 0 };
};

// Pearson correlation of L and R: +1 mono, 0 unrelated, -1 opposite; 0 for silence.
double correlation (const float* left, const float* right, int numFrames) noexcept;

class Player
{
public:
    explicit Player (BrevaneAudioProcessor& processor);

    // The device's rate and largest block. Prepares the processor (stereo in and out).
    void prepare (double deviceRate, int maxBlockSize);
    double deviceRate() const noexcept { return rate; }

    // Stops and rewinds. Nothing: no clip.
    void setClip (std::shared_ptr<const Clip> clip);
    const Clip* clip() const noexcept { return current.get(); }

    void play() noexcept;
    void stop() noexcept { playing = false; }
    bool isPlaying() const noexcept { return playing; }
    void setLooping (bool shouldLoop) noexcept { looping = shouldLoop; }
    bool isLooping() const noexcept { return looping; }

    // In frames of the clip.
    juce::int64 position() const noexcept;
    void seek (juce::int64 clipFrame) noexcept;
    double positionSeconds() const noexcept;
    double lengthSeconds() const noexcept;

    // B: the dry signal in place of the widened one.
    void setBypassed (bool playDry) noexcept { bypassed = playDry; }
    bool isBypassed() const noexcept { return bypassed; }
    // (L + R) / 2 on both sides.
    void setMonoFold (bool fold) noexcept { monoFold = fold; }
    bool isMonoFold() const noexcept { return monoFold; }
    // Widen the device's input instead of the clip.
    void setLiveInput (bool live) noexcept { liveInput = live; }
    bool isLiveInput() const noexcept { return liveInput; }

    // Whether Amount has changed while the clip played, since the last play().
    bool amountMovedWhilePlaying() const noexcept { return amountMoved; }

    // The audio thread's work: numOutputs channels of numFrames (extra outputs are cleared).
    void process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                  int numFrames) noexcept;

    ScopeFeed scope;

    // How long A/B and mono fold-down take to fade to the other.
    static constexpr double fadeSeconds = 0.01;

private:
    void readClip (int numFrames) noexcept;

    BrevaneAudioProcessor& processor;
    std::shared_ptr<const Clip> current;
    double rate = 48000.0;
    int maxBlock = 0;

    std::atomic<bool> playing{ false }, looping{ true }, bypassed{ false }, monoFold{ false }, liveInput{ false };
    std::atomic<juce::int64> playhead{ 0 };
    std::atomic<juce::int64> seekTo{ -1 };
    std::atomic<bool> amountMoved{ false };
    std::atomic<float> amountAtPlay{ 0.0f };

    // Audio thread only.
    juce::AudioBuffer<float> dry, wide;
    juce::MidiBuffer midi;
    juce::LagrangeInterpolator resampler[2];
    float wetGain = 1.0f, foldGain = 0.0f, fadeStep = 1.0f;
};

} // namespace brevane::app
