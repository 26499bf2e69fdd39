// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzzes the reading path that the renderer and the desktop app share: any bytes, opened as a
// file (WAV and RF64, AIFF and AIFC, FLAC, Ogg Vorbis), and read to the end. A file is either
// refused with a reason or read within what it holds: never more frames than its header says,
// never more than its PCM stream holds, never with figures Brevane does not take.

#include "AudioInput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what, double value)
{
    std::fprintf (stderr, "fuzz check failed: %s (%.9g)\n", what, value);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace brevane::render;
    juce::String error;
    auto input = AudioInput::open (std::make_unique<juce::MemoryInputStream> (data, size, false), "input", error);
    if (input == nullptr)
    {
        if (error.isEmpty())
            fail ("refused without a reason", 0.0);
        return 0;
    }

    const auto& figures = input->figures();
    if (checkAccepted (figures, "input").isNotEmpty() || input->numChannels() < 1 || input->numChannels() > 2)
        fail ("opened a file Brevane does not take", figures.channels);
    if (! engineTakesRate (input->sampleRate()))
        fail ("decoding rate the engine cannot run at", input->sampleRate());

    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (2, block);
    for (;;)
    {
        const int n = input->read (buffer.getArrayOfWritePointers(), block);
        if (n < 0 || n > block)
            fail ("read gave an impossible count", n);
        if (n == 0)
            break;
    }
    const auto frames = input->position();
    if (figures.declaredFrames >= 0 && frames > figures.declaredFrames)
        fail ("read past what the header says", static_cast<double> (frames));
    if (figures.heldFrames >= 0 && frames > figures.heldFrames)
        fail ("read past what the file holds", static_cast<double> (frames));
    if ((figures.format == "WAV" || figures.format == "RF64" || figures.format == "AIFF" || figures.format == "AIFC")
        && frames > static_cast<juce::int64> (size))
        fail ("more PCM frames than bytes", static_cast<double> (frames));
    if (frames < figures.declaredFrames && input->shortfallWarning().isEmpty())
        fail ("ended early without a warning", static_cast<double> (frames));
    return 0;
}
