// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// brevane-render: runs the plug-in's own processor offline over an audio file and writes the
// widened stereo result. With no input it renders a short demo clip that it synthesises.

#include "PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double demoRate = 48000.0;

// A few seconds of plucked notes over a simple beat, mono, made in code so the demo needs no file.
juce::AudioBuffer<float> synthesiseDemo()
{
    const int length = static_cast<int> (demoRate * 4.0);
    juce::AudioBuffer<float> clip (1, length);
    clip.clear();
    auto* out = clip.getWritePointer (0);

    juce::Random random (20261212);
    const double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18, 246.94, 329.63 };
    const int step = length / 16;

    for (int n = 0; n < 16; ++n)
    {
        // Karplus-Strong pluck
        const int period = juce::jmax (2, static_cast<int> (demoRate / notes[n % 8]));
        std::vector<float> ring (static_cast<size_t> (period));
        for (auto& s : ring)
            s = random.nextFloat() * 2.0f - 1.0f;
        const int start = n * step;
        for (int i = 0, k = 0; start + i < length && i < step * 3; ++i, k = (k + 1) % period)
        {
            const int next = (k + 1) % period;
            const float s = ring[static_cast<size_t> (k)];
            ring[static_cast<size_t> (k)] = 0.497f * (s + ring[static_cast<size_t> (next)]);
            out[start + i] += 0.35f * s;
        }

        // kick on every fourth step, hat on the others
        for (int i = 0; i < step && start + i < length; ++i)
        {
            const double t = i / demoRate;
            if (n % 4 == 0)
                out[start + i] += static_cast<float> (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi
                                                                        * (50.0 * t + 60.0 * (1.0 - std::exp (-t * 30.0)) / 30.0))
                                                      * std::exp (-t * 12.0));
            else
                out[start + i] += static_cast<float> (0.08 * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-t * 60.0));
        }
    }
    return clip;
}

int fail (const juce::String& message)
{
    std::cerr << "brevane-render: " << message << std::endl;
    return 1;
}

void printUsage()
{
    std::cout << "usage: brevane-render [input] [--amount 0..1] [--output file.wav]\n"
                 "With no input, renders a built-in demo clip at 100 % width.\n";
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;

    juce::String inputPath, outputPath;
    float amount = -1.0f;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if ((arg == "--amount" || arg == "-a") && i + 1 < argc)
            amount = juce::String (argv[++i]).getFloatValue();
        else if ((arg == "--output" || arg == "-o") && i + 1 < argc)
            outputPath = argv[++i];
        else if (arg == "--help" || arg == "-h")
            return printUsage(), 0;
        else if (arg.startsWith ("-"))
            return fail ("unknown option " + arg);
        else
            inputPath = arg;
    }

    juce::AudioBuffer<float> input;
    double sampleRate = demoRate;

    if (inputPath.isEmpty())
    {
        input = synthesiseDemo();
        if (amount < 0.0f)
            amount = 0.5f; // 100 % on the editor's scale
        if (outputPath.isEmpty())
            outputPath = "brevane-demo-wide.wav";
    }
    else
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (inputPath);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
            return fail ("cannot read " + file.getFullPathName());
        if (reader->numChannels < 1 || reader->numChannels > 2)
            return fail ("only mono or stereo input is supported");
        sampleRate = reader->sampleRate;
        input.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&input, 0, input.getNumSamples(), 0, true, true);
        if (amount < 0.0f)
            amount = 0.5f;
        if (outputPath.isEmpty())
            outputPath = file.getParentDirectory().getChildFile (file.getFileNameWithoutExtension() + "-wide.wav").getFullPathName();
    }

    BrevaneAudioProcessor processor;
    const int inputs = input.getNumChannels();
    processor.setPlayConfigDetails (inputs, 2, sampleRate, 512);
    processor.amountParam->setValueNotifyingHost (amount);
    processor.prepareToPlay (sampleRate, 512);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < input.getNumSamples(); pos += 512)
    {
        const int n = juce::jmin (512, input.getNumSamples() - pos);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < inputs; ++ch)
            block.copyFrom (ch, 0, input, ch, pos, n);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, pos, block, ch, 0, n);
    }
    processor.releaseResources();

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (outputPath);
    outFile.getParentDirectory().createDirectory();
    outFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (outFile);
    if (! stream->openedOk())
        return fail ("cannot write " + outFile.getFullPathName());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + outFile.getFullPathName());
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (output, 0, output.getNumSamples()))
        return fail ("cannot write " + outFile.getFullPathName());
    writer.reset();

    std::cout << "Widened " << (inputPath.isEmpty() ? juce::String ("the built-in demo clip") : inputPath)
              << " at width " << juce::roundToInt (amount * 200.0f) << "% (Amount " << juce::String (amount, 2)
              << ") -> " << outFile.getFullPathName() << std::endl;
    return 0;
}
