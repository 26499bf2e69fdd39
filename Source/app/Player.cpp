// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Player.h"

#include <cmath>
#include <limits>

namespace brevane::app
{

void ScopeFeed::push (const float* left, const float* right, int numFrames) noexcept
{
    // Only the pushing thread writes `written`, so it reads its own index relaxed; the final
    // release store publishes the samples to the reader's acquire load.
    int w = written.load (std::memory_order_relaxed);
    for (int i = 0; i < numFrames; ++i)
    {
        l[w].store (left[i], std::memory_order_relaxed);
        r[w].store (right[i], std::memory_order_relaxed);
        w = (w + 1) % size;
    }
    written.store (w, std::memory_order_release);
}

void ScopeFeed::latest (float* left, float* right) const noexcept
{
    // The slot at the write index is the oldest, so the copy runs oldest first: with size 4 and w
    // = 1 it reads slots 1, 2, 3, 0. A push during the copy can mix older and newer frames.
    const int w = written.load (std::memory_order_acquire);
    for (int i = 0; i < size; ++i)
    {
        left[i] = l[(w + i) % size].load (std::memory_order_relaxed);
        right[i] = r[(w + i) % size].load (std::memory_order_relaxed);
    }
}

double correlation (const float* left, const float* right, int numFrames) noexcept
{
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (int i = 0; i < numFrames; ++i)
    {
        lr += static_cast<double> (left[i]) * right[i];
        ll += static_cast<double> (left[i]) * left[i];
        rr += static_cast<double> (right[i]) * right[i];
    }
    // Zero-lag correlation without removing the mean: 1 for identical channels, -1 for inverted
    // ones, and 0 when either channel's energy is at most 1e-12. The clamp holds rounding inside
    // [-1, 1].
    return ll > 1.0e-12 && rr > 1.0e-12 ? juce::jlimit (-1.0, 1.0, lr / std::sqrt (ll * rr)) : 0.0;
}

Player::Player (BrevaneAudioProcessor& p) : processor (p) {}

void Player::prepare (double deviceRate, int maxBlockSize)
{
    rate = deviceRate;
    // At least one frame, so the chunk loop in process always advances.
    maxBlock = juce::jmax (1, maxBlockSize);
    dry.setSize (2, maxBlock);
    wide.setSize (2, maxBlock);
    processor.setPlayConfigDetails (2, 2, rate, maxBlock);
    processor.prepareToPlay (rate, maxBlock);
    for (auto& r : resampler)
        r.reset();
    // A full fade from 0 to 1 takes fadeSeconds × rate samples; the floor of one sample keeps the
    // step at most 1 and avoids dividing by zero.
    fadeStep = static_cast<float> (1.0 / juce::jmax (1.0, fadeSeconds * rate));
    wetGain = bypassed ? 0.0f : 1.0f;
    foldGain = monoFold ? 1.0f : 0.0f;
}

void Player::setClip (std::shared_ptr<const Clip> clip)
{
    playing = false;
    current = std::move (clip);
    playhead = 0;
    seekTo = -1;
    for (auto& r : resampler)
        r.reset();
}

void Player::play() noexcept
{
    if (current == nullptr)
        return;
    // The amount at the start of playback, against which process flags any move during playback.
    amountAtPlay = processor.amountParam->getValue();
    amountMoved = false;
    playing = true;
}

juce::int64 Player::position() const noexcept
{
    // A seek the audio thread has not yet taken is reported as the position, so a display follows
    // it at once.
    const auto pending = seekTo.load();
    return pending >= 0 ? pending : playhead.load();
}

void Player::seek (juce::int64 clipFrame) noexcept
{
    // Clamped to the clip's frames; an empty clip seeks to 0.
    if (current != nullptr)
        seekTo = juce::jlimit<juce::int64> (0, juce::jmax<juce::int64> (0, current->length() - 1), clipFrame);
}

double Player::positionSeconds() const noexcept
{
    return current != nullptr ? static_cast<double> (position()) / current->sampleRate : 0.0;
}

double Player::lengthSeconds() const noexcept
{
    return current != nullptr ? static_cast<double> (current->length()) / current->sampleRate : 0.0;
}

// Fills `dry` with the next numFrames of the clip at the device's rate.
void Player::readClip (int numFrames) noexcept
{
    const auto& clipAudio = current->audio;
    const auto length = current->length();
    // Clip frames per device frame: a 44100 Hz clip on a 48000 Hz device gives 0.91875.
    const double ratio = current->sampleRate / rate;
    auto pos = playhead.load (std::memory_order_relaxed);
    float* out = dry.getWritePointer (0);
    int done = 0;
    while (done < numFrames)
    {
        // At the clip's end the read wraps to frame 0 and the resamplers drop their history, so
        // none of it crosses the seam. Without looping, playback stops and the rest of the block
        // is silence.
        const auto left = length - pos;
        if (left <= 0)
        {
            pos = 0;
            for (auto& r : resampler)
                r.reset();
            if (!looping)
            {
                playing = false;
                juce::FloatVectorOperations::clear (out + done, numFrames - done);
                break;
            }
            continue;
        }
        const int available = static_cast<int> (juce::jmin<juce::int64> (left, std::numeric_limits<int>::max()));
        if (ratio == 1.0)
        {
            const int n = juce::jmin (numFrames - done, available);
            juce::FloatVectorOperations::copy (out + done, clipAudio.getReadPointer (0, static_cast<int> (pos)), n);
            if (clipAudio.getNumChannels() > 1)
                juce::FloatVectorOperations::copy (dry.getWritePointer (1, done),
                                                   clipAudio.getReadPointer (1, static_cast<int> (pos)), n);
            pos += n;
            done += n;
        }
        else
        {
            // Asks for no more output than the remaining input covers, with at least one frame:
            // 100 frames left at ratio 0.91875 gives floor(108.8) = 108. The playhead advances by
            // what the last channel's resampler reports as consumed, and by at least one so the
            // loop ends.
            const int n =
                juce::jmin (numFrames - done, juce::jmax (1, static_cast<int> (std::floor (available / ratio))));
            int used = 0;
            for (int ch = 0; ch < clipAudio.getNumChannels(); ++ch)
                used = resampler[ch].process (ratio, clipAudio.getReadPointer (ch, static_cast<int> (pos)),
                                              dry.getWritePointer (ch, done), n, available, 0);
            pos += juce::jmax (1, used);
            done += n;
        }
    }
    if (clipAudio.getNumChannels() == 1)
        dry.copyFrom (1, 0, dry, 0, 0, numFrames);
    playhead.store (pos, std::memory_order_relaxed);
}

void Player::process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                      int numFrames) noexcept
{
    for (int start = 0; start < numFrames;)
    {
        // The callback is cut into chunks no longer than the buffers prepared for.
        const int n = juce::jmin (numFrames - start, maxBlock);

        // The exchange takes a pending seek exactly once, at a chunk boundary.
        if (const auto target = seekTo.exchange (-1); target >= 0)
        {
            playhead = target;
            for (auto& r : resampler)
                r.reset();
        }

        if (liveInput)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                // Channel 1 takes input 1 if there is one and otherwise input 0, so a mono input
                // feeds both sides; no inputs give silence.
                const int from = juce::jmin (ch, numInputs - 1);
                if (from >= 0 && inputs[from] != nullptr)
                    dry.copyFrom (ch, 0, inputs[from] + start, n);
                else
                    dry.clear (ch, 0, n);
            }
        }
        else if (playing && current != nullptr)
        {
            readClip (n);
            if (processor.amountParam->getValue() != amountAtPlay)
                amountMoved = true;
        }
        else
        {
            dry.clear (0, n);
        }

        // The processor runs whatever is heard, so its state follows the signal in A and B alike.
        for (int ch = 0; ch < 2; ++ch)
            wide.copyFrom (ch, 0, dry, ch, 0, n);
        juce::AudioBuffer<float> block (wide.getArrayOfWritePointers(), 2, n);
        processor.processBlock (block, midi);

        const float wetTarget = bypassed ? 0.0f : 1.0f;
        const float foldTarget = monoFold ? 1.0f : 0.0f;
        float* outL = numOutputs > 0 ? outputs[0] + start : nullptr;
        float* outR = numOutputs > 1 ? outputs[1] + start : nullptr;
        const float* dL = dry.getReadPointer (0);
        const float* dR = dry.getReadPointer (1);
        const float* wL = wide.getReadPointer (0);
        const float* wR = wide.getReadPointer (1);
        for (int i = 0; i < n; ++i)
        {
            // Each gain moves at most fadeStep per sample towards its target and stops exactly on
            // it.
            wetGain = wetGain < wetTarget ? juce::jmin (wetTarget, wetGain + fadeStep)
                                          : juce::jmax (wetTarget, wetGain - fadeStep);
            foldGain = foldGain < foldTarget ? juce::jmin (foldTarget, foldGain + fadeStep)
                                             : juce::jmax (foldTarget, foldGain - fadeStep);

            // At rest the choice is exact: A is the processor's output, B the very input it was given.
            float l = wetGain == 1.0f ? wL[i] : wetGain == 0.0f ? dL[i] : dL[i] + wetGain * (wL[i] - dL[i]);
            float r = wetGain == 1.0f ? wR[i] : wetGain == 0.0f ? dR[i] : dR[i] + wetGain * (wR[i] - dR[i]);
            if (foldGain != 0.0f)
            {
                // Folding pulls both sides towards their mean: l = 1 and r = 0 at half fold give m
                // = 0.5, l = 0.75 and r = 0.25.
                const float m = (l + r) * 0.5f;
                l = foldGain == 1.0f ? m : l + foldGain * (m - l);
                r = foldGain == 1.0f ? m : r + foldGain * (m - r);
            }
            if (outL != nullptr)
                outL[i] = l;
            if (outR != nullptr)
                outR[i] = r;
        }
        // The scope sees the output as heard, after bypass and fold, and only when there are two
        // outputs.
        if (outL != nullptr && outR != nullptr)
            scope.push (outL, outR, n);
        start += n;
    }
    // Outputs past the first two get silence.
    for (int ch = 2; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], numFrames);
}

} // namespace brevane::app
