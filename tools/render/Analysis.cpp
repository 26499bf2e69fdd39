// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Analysis.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace brevane::render
{

// Each sample is taken as a double, so the sum of squares over an hour-long file keeps its
// precision; the peak is the largest magnitude seen, and count is what rms divides by.
void Levels::add (float sample) noexcept
{
    const double x = static_cast<double> (sample);
    peak = std::max (peak, std::abs (x));
    sumSquares += x * x;
    ++count;
}

// With no samples the result is 0 rather than 0/0. Example: samples 1 and -1 give sumSquares 2 and
// count 2, so the rms is 1.
double Levels::rms() const noexcept { return count > 0 ? std::sqrt (sumSquares / static_cast<double> (count)) : 0.0; }

// Both mid and side are halved before squaring, so the pair L = R = 1 adds 1 to mid and 0 to side,
// and L = 1, R = -1 adds 0 to mid and 1 to side.
void PairSums::add (double left, double right) noexcept
{
    ll += left * left;
    rr += right * right;
    lr += left * right;
    const double m = 0.5 * (left + right);
    const double s = 0.5 * (left - right);
    mid += m * m;
    side += s * s;
}

// Every field is a plain sum, so merging two PairSums gives the same totals as adding all their
// samples to one. The chunk merge in add relies on this.
void PairSums::add (const PairSums& other) noexcept
{
    ll += other.ll;
    rr += other.rr;
    lr += other.lr;
    mid += other.mid;
    side += other.side;
}

// The correlation is lr / sqrt (ll rr), with no mean removed. The negated test also rejects a NaN
// denominator. The clamp keeps rounding from pushing the ratio past plus or minus 1. Example: L =
// 1, R = -1 gives lr = -1 and ll = rr = 1, so the result is -1.
std::optional<double> PairSums::correlation() const noexcept
{
    const double denominator = std::sqrt (ll * rr);
    if (! (denominator > 0.0))
        return std::nullopt;
    return juce::jlimit (-1.0, 1.0, lr / denominator);
}

// Silence is tested first, so it gives NaN rather than an infinity. Example: mid 4 and side 1 give
// 10 log10 0.25, about -6.02 dB.
double PairSums::sideOverMidDb() const noexcept
{
    if (side == 0.0 && mid == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (side == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (mid == 0.0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10 (side / mid);
}

double foldDownRoundingBound (float outL, float outR) noexcept
{
    // Half the gap between |x| and the next float above it is the most a double can move when
    // rounded to a float of that size. For x = 1 the gap is 2^-23, so the result is 2^-24.
    auto halfUlp = [] (float x)
    {
        const float a = std::abs (x);
        return 0.5 * (static_cast<double> (std::nextafter (a, std::numeric_limits<float>::infinity()))
                      - static_cast<double> (a));
    };
    // (|L| + |R|) scaled by 2^-51 allows a few double ulps of the outputs' size. The two FLT_MIN
    // terms cover each output being flushed from a subnormal to zero.
    const double doubleRounding = std::ldexp (std::abs (static_cast<double> (outL)) + std::abs (static_cast<double> (outR)), -51);
    return halfUlp (outL) + halfUlp (outR) + doubleRounding + 2.0 * static_cast<double> (FLT_MIN);
}

// A chunk is 10 ms of frames and at least 1, so 44100 Hz gives 441. The stride is ceil (expected /
// maxScopePoints): for 1,000,000 frames it is 4, which keeps about 250,000 points.
RenderAnalysis::RenderAnalysis (int inputChannels, double sampleRate, juce::int64 expectedFrames)
    : framesPerChunk (juce::jmax (1, juce::roundToInt (sampleRate * 0.01))),
      scopeStride (juce::jmax<juce::int64> (1, (expectedFrames + maxScopePoints - 1) / maxScopePoints))
{
    totals.inputChannels = inputChannels;
    totals.sampleRate = sampleRate;
    totals.monoSource = true; // until left and right differ
    // The +1 counts frame 0, which is always kept. The jmax guards against a negative expectation.
    const auto expectedPoints = static_cast<size_t> (juce::jmax<juce::int64> (0, expectedFrames / scopeStride + 1));
    scopeBefore.reserve (expectedPoints);
    scopeAfter.reserve (expectedPoints);
}

// Only changes are stored: a repeated amount adds nothing, so the list holds the steps of the
// Amount.
void RenderAnalysis::noteAmount (juce::int64 frame, float amount)
{
    if (amounts.empty() || amounts.back().amount != amount)
        amounts.push_back ({ frame, amount });
}

void RenderAnalysis::add (const float* const* input, const float* outL, const float* outR, int numSamples)
{
    constexpr double scale = 0.70710678118654752440; // 1 / sqrt 2
    const float* inL = input[0];
    // For a mono input this index is 0, so the right channel reads the same samples as the left.
    // The pair is then identical and monoSource stays true.
    const float* inR = input[totals.inputChannels - 1];

    for (int i = 0; i < numSamples; ++i)
    {
        // The frame is the absolute index across calls, because totals.frames only advances after
        // the loop.
        const juce::int64 frame = totals.frames + i;
        const float l = inL[i], r = inR[i], oL = outL[i], oR = outR[i];

        totals.input[0].add (l);
        if (totals.inputChannels > 1)
            totals.input[1].add (r);
        totals.output[0].add (oL);
        totals.output[1].add (oR);
        // Each channel counts on its own, so a frame that clips on both sides adds 2.
        totals.samplesAboveFullScale += (std::abs (oL) > 1.0f ? 1 : 0) + (std::abs (oR) > 1.0f ? 1 : 0);

        totals.before.add (l, r);
        totals.after.add (oL, oR);

        auto chunk = static_cast<size_t> (frame / framesPerChunk);
        // At the chunk limit, chunks c and c + 1 merge into c / 2. Both are read before the slot
        // is written, and c / 2 is at most c, so the merge works in place. Example: with 441-frame
        // chunks, frame 16384 × 441 falls in chunk 16384; after the merge there are 8192 chunks of
        // 882 frames, and the frame falls in chunk 8192.
        if (chunk >= maxChunks)
        {
            for (size_t c = 0; c < chunkSums.size(); c += 2)
            {
                auto merged = chunkSums[c];
                if (c + 1 < chunkSums.size())
                {
                    merged.before.add (chunkSums[c + 1].before);
                    merged.after.add (chunkSums[c + 1].after);
                }
                chunkSums[c / 2] = merged;
            }
            chunkSums.resize ((chunkSums.size() + 1) / 2);
            framesPerChunk *= 2;
            chunk = static_cast<size_t> (frame / framesPerChunk);
        }
        // Frames arrive in order, so the index is at most one past the end and one new chunk is
        // enough.
        if (chunk >= chunkSums.size())
            chunkSums.emplace_back();
        chunkSums[chunk].before.add (l, r);
        chunkSums[chunk].after.add (oL, oR);

        // Once left and right differ at any frame, the fold-down check stops for the rest of the
        // file; monoSource never turns back to true.
        if (totals.monoSource && l != r)
            totals.monoSource = false;
        if (totals.monoSource)
        {
            // For a mono source the input is l, so L + R out should equal 2 l; the difference is
            // taken in double.
            const double error = std::abs (static_cast<double> (oL) + static_cast<double> (oR) - 2.0 * static_cast<double> (l));
            totals.foldDownMaxError = std::max (totals.foldDownMaxError, error);
            // The negated test also counts a NaN error as outside the bound.
            if (! (error <= foldDownRoundingBound (oL, oR)))
                totals.foldDownWithinRounding = false;
        }

        // Every kept point sits on a multiple of the old stride, so the points at even indices sit
        // on multiples of the doubled stride. This makes dropping the odd points consistent.
        if (frame % scopeStride == 0)
        {
            if (scopeBefore.size() >= 2 * static_cast<size_t> (maxScopePoints)) // longer than expected
            {
                for (size_t p = 0; p < scopeBefore.size(); p += 2)
                {
                    scopeBefore[p / 2] = scopeBefore[p];
                    scopeAfter[p / 2] = scopeAfter[p];
                }
                scopeBefore.resize ((scopeBefore.size() + 1) / 2);
                scopeAfter.resize ((scopeAfter.size() + 1) / 2);
                scopeStride *= 2;
            }
        }
        // The test is repeated because the stride may just have doubled, and the current frame is
        // kept only if it also fits the new stride.
        if (frame % scopeStride == 0)
        {
            const double dl = l, dr = r, doL = oL, doR = oR;
            // With L = R = 1 the point is side 0 and mid about 1.414, which stands upright.
            scopeBefore.push_back ({ static_cast<float> ((dr - dl) * scale), static_cast<float> ((dl + dr) * scale) });
            scopeAfter.push_back ({ static_cast<float> ((doR - doL) * scale), static_cast<float> ((doL + doR) * scale) });
        }
    }
    totals.frames += numSamples;
}

} // namespace brevane::render
