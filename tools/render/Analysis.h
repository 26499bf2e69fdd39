// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Measurements of a render, gathered block by block so that a file of any length fits: levels,
// correlation and side/mid energy before and after, the mono fold-down check, and what the
// plot needs (vectorscope points, correlation over time, Amount over time).

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brevane::render
{

struct Levels
{
    double peak = 0.0;
    double sumSquares = 0.0;
    juce::int64 count = 0;

    void add (float sample) noexcept;
    double rms() const noexcept;
};

// The sums that correlation and side/mid energy need for a left/right pair.
struct PairSums
{
    double ll = 0.0, rr = 0.0, lr = 0.0;
    double mid = 0.0, side = 0.0; // energies of (L + R) / 2 and (L - R) / 2

    void add (double left, double right) noexcept;
    void add (const PairSums& other) noexcept;

    // Empty for silence, where correlation has no meaning.
    std::optional<double> correlation() const noexcept;
    // 10 log10 (side / mid): -inf for a mono pair, +inf for a pure side signal, NaN for silence.
    double sideOverMidDb() const noexcept;
};

// |outL + outR - 2 in| may be at most the rounding of each output to single precision (half a
// unit in the last place of each), plus the engine's own double rounding and the flush of
// subnormals to zero.
double foldDownRoundingBound (float outL, float outR) noexcept;

struct Summary
{
    int inputChannels = 0;
    double sampleRate = 0.0;
    juce::int64 frames = 0;

    Levels input[2];  // one used for a mono source
    Levels output[2];
    PairSums before, after;

    bool monoSource = false;        // one channel, or left and right the same throughout
    double foldDownMaxError = 0.0;  // max |outL + outR - 2 in| over the file
    bool foldDownWithinRounding = true;
    juce::int64 samplesAboveFullScale = 0; // output samples with |x| > 1
};

class RenderAnalysis
{
public:
    struct ScopePoint
    {
        float side, mid; // (R - L) / sqrt 2 and (L + R) / sqrt 2: mono stands upright
    };

    struct Chunk
    {
        PairSums before, after;
    };

    struct AmountStep
    {
        juce::int64 frame;
        float amount;
    };

    // expectedFrames sets how densely the vectorscope is sampled; it is not a limit.
    RenderAnalysis (int inputChannels, double sampleRate, juce::int64 expectedFrames);

    // input holds inputChannels channels; the outputs are the processor's two channels.
    void add (const float* const* input, const float* outL, const float* outR, int numSamples);
    // The Amount handed to the processor from this frame on.
    void noteAmount (juce::int64 frame, float amount);

    const Summary& summary() const noexcept { return totals; }
    const std::vector<ScopePoint>& scope (bool output) const noexcept { return output ? scopeAfter : scopeBefore; }
    const std::vector<Chunk>& chunks() const noexcept { return chunkSums; }
    int chunkLength() const noexcept { return framesPerChunk; }
    const std::vector<AmountStep>& amountSteps() const noexcept { return amounts; }

    static constexpr int maxScopePoints = 250000;
    // Beyond this many chunks (2.7 minutes of 10 ms chunks; still over ten per column of the
    // plot) neighbours are merged and the chunk length doubles, as the vectorscope keeps every
    // other point when a file runs past what was expected: memory stays the same for an hour as
    // for a minute.
    static constexpr size_t maxChunks = 16384;

private:
    Summary totals;
    int framesPerChunk;
    juce::int64 scopeStride;
    std::vector<ScopePoint> scopeBefore, scopeAfter;
    std::vector<Chunk> chunkSums;
    std::vector<AmountStep> amounts;
};

} // namespace brevane::render
