// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Clip.h"

#include "AudioInput.h"

namespace brevane::app
{
namespace
{
// Reads the input to its real end; the buffer grows with what is read, never by a header's word.
std::unique_ptr<Clip> readAll (render::AudioInput& input, const juce::String& name, juce::String& error)
{
    // Reads go in blocks of 8192 frames, and the buffer starts with room for exactly one.
    constexpr int block = 8192;
    const int channels = input.numChannels();
    // The refusal point in frames is the lesser of 30 minutes at the input's rate and 2^27 frames.
    // At 44100 Hz that is 79,380,000 frames, so the time governs; at 96000 Hz the 2^27 cap of
    // 134,217,728 governs.
    const auto limit = juce::jmin (static_cast<juce::int64> (maxClipSeconds * input.sampleRate()), maxClipFrames);

    auto clip = std::make_unique<Clip>();
    clip->sampleRate = input.sampleRate();
    clip->description = input.description();
    clip->audio.setSize (channels, block);
    juce::int64 length = 0;
    for (;;)
    {
        // Doubling, capped at limit + block, always leaves room for the next block. The old size
        // is at least one block and holds every frame read so far, and length never exceeds limit
        // here, so a read that crosses the limit still fits and can then be refused.
        if (length + block > clip->audio.getNumSamples())
            clip->audio.setSize (
                channels, static_cast<int> (juce::jmin<juce::int64> (clip->audio.getNumSamples() * 2, limit + block)),
                true, false, true);
        float* dest[2] = {};
        for (int ch = 0; ch < channels; ++ch)
            dest[ch] = clip->audio.getWritePointer (ch, static_cast<int> (length));
        // A negative count is a read error, and a count short of the block is the end of the
        // input.
        const int n = input.read (dest, block);
        if (n < 0)
        {
            error = "cannot read " + name + " at sample " + juce::String (length);
            return nullptr;
        }
        length += n;
        if (length > limit)
        {
            error = "cannot play " + name + ": it is longer than the player holds (" +
                    juce::String (static_cast<double> (limit) / input.sampleRate() / 60.0, 1) +
                    " minutes); brevane-render widens it";
            return nullptr;
        }
        if (n < block)
            break;
    }
    if (length == 0)
    {
        error = "cannot widen " + name + ": it holds no audio";
        return nullptr;
    }
    // Trims the buffer to the frames really read, letting it reallocate to that size.
    clip->audio.setSize (channels, static_cast<int> (length), true, false, false);
    clip->warning = input.shortfallWarning();
    return clip;
}
} // namespace

std::unique_ptr<Clip> readDemoClip()
{
    auto input = render::AudioInput::demo();
    juce::String error;
    auto clip = readAll (*input, "the demo clip", error);
    jassert (clip != nullptr);
    clip->title = "Demo clip";
    return clip;
}

std::unique_ptr<Clip> readClip (const juce::File& file, juce::String& error)
{
    auto input = render::AudioInput::open (file, error);
    if (input == nullptr)
        return nullptr;
    auto clip = readAll (*input, file.getFullPathName(), error);
    if (clip == nullptr)
        return nullptr;
    clip->file = file;
    clip->title = file.getFileName();
    return clip;
}

} // namespace brevane::app
