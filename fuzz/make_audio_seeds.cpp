// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writes the audio file fuzz target's seeds into a folder: a small valid file of each format it
// reads, made by the framework's writers (WAV, AIFF, FLAC, Ogg Vorbis) and byte by byte where no
// writer makes one that small (RF64, AIFC, 8-bit and float WAV).
//
//   make_audio_seeds FOLDER

#include "support/PcmFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
// Deletes any earlier file first, then gives up and returns false at the first step that fails:
// the stream not opening, the format giving no writer, or the write itself. Each seed is 256
// frames at 44100 Hz.
bool writeWith (juce::AudioFormat& format, const juce::File& file, int channels, int bits, int quality)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), 44100.0, static_cast<unsigned int> (channels), bits, {}, quality));
    if (writer == nullptr)
        return false;
    // A writer the framework made owns the stream and deletes it, so ownership passes only after
    // the null check; when no writer comes back, the unique_ptr still deletes the stream.
    stream.release();
    juce::AudioBuffer<float> audio (channels, 256);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.3f * std::sin (0.07f * static_cast<float> (i * (ch + 1))));
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make_audio_seeds FOLDER\n");
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // The && chain stops at the first failed write, so ok is false and the later format seeds are
    // not written.
    bool ok = writeWith (wav, folder.getChildFile ("stereo-16.wav"), 2, 16, 0)
              && writeWith (wav, folder.getChildFile ("mono-24.wav"), 1, 24, 0)
              && writeWith (aiff, folder.getChildFile ("stereo-16.aiff"), 2, 16, 0)
              && writeWith (flac, folder.getChildFile ("stereo-16.flac"), 2, 16, 0)
              && writeWith (flac, folder.getChildFile ("mono-24.flac"), 1, 24, 0)
              && writeWith (ogg, folder.getChildFile ("stereo.ogg"), 2, 16, 0)
              && writeWith (ogg, folder.getChildFile ("mono.ogg"), 1, 16, 0);

    using testing_support::PcmLayout;
    // Starts from a default PcmLayout, lets the lambda change only the fields it names, and writes
    // the builder's bytes. Once ok is false, no later file is written.
    auto built = [&] (const char* name, auto&& change)
    {
        PcmLayout layout;
        change (layout);
        const auto bytes = testing_support::PcmFileBuilder::build (layout);
        ok = ok && folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };
    built ("stereo-16.rf64", [] (PcmLayout& s) { s.container = "RF64"; s.channels = 2; });
    built ("mono-8.wav", [] (PcmLayout& s) { s.bits = 8; });
    // Format tag 3 is the WAV tag for IEEE float samples, here at 32 bits.
    built ("stereo-float.wav", [] (PcmLayout& s) { s.channels = 2; s.bits = 32; s.formatTag = 3; });
    built ("mono-16.aifc", [] (PcmLayout& s) { s.container = "AIFC"; });
    built ("stereo-24-sowt.aifc", [] (PcmLayout& s) { s.container = "AIFC"; s.compression = "sowt"; s.channels = 2; s.bits = 24; });
    built ("mono-float.aifc", [] (PcmLayout& s) { s.container = "AIFC"; s.compression = "fl32"; s.bits = 32; });
    built ("bext.wav", [] (PcmLayout& s) { s.extraChunk = "bext"; s.extraChunkSize = 4; });
    // Exits 0 only when every writer and every hand-built file succeeded.
    return ok ? 0 : 1;
}
