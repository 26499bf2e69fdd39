// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Processor throughput in nanoseconds per stereo frame, with noise and after a long silence.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;

struct Fixture
{
    BrevaneAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::AudioBuffer<float> source;
    juce::MidiBuffer midi;

    explicit Fixture (int blockSize) : buffer (2, blockSize), source (2, blockSize)
    {
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        processor.amountParam->setValue (0.6f);
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (ch, i, dist (rng));
    }

    void runSilence (double seconds)
    {
        juce::AudioBuffer<float> silence (2, buffer.getNumSamples());
        const int blocks = static_cast<int> (seconds * rate / buffer.getNumSamples());
        for (int b = 0; b < blocks; ++b)
        {
            silence.clear();
            processor.processBlock (silence, midi);
        }
    }

    void block (bool silent)
    {
        if (silent)
            buffer.clear();
        else
            buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }
};

void run (benchmark::State& state, bool afterSilence)
{
    const int blockSize = static_cast<int> (state.range (0));
    Fixture f (blockSize);
    f.runSilence (afterSilence ? 30.0 : 0.5);
    for (auto _ : state)
    {
        f.block (afterSilence);
        benchmark::DoNotOptimize (f.buffer.getReadPointer (0));
    }
    // seconds per frame; shown with an SI prefix (n = nanoseconds)
    state.counters["per_frame"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProcessorNoise (benchmark::State& state) { run (state, false); }
void BM_ProcessorAfter30sSilence (benchmark::State& state) { run (state, true); }
} // namespace

BENCHMARK (BM_ProcessorNoise)->Arg (512)->Arg (32)->Arg (1);
BENCHMARK (BM_ProcessorAfter30sSilence)->Arg (512);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
