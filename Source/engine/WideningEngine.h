// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The widening engine as plain value classes with no framework dependency, so that the
// arithmetic can be tested sample by sample and benchmarked on its own.
//
// The order of every operation below is part of the contract: the output must be
// bit-identical to the formulas as written. This unit is compiled without FMA contraction
// and without fast-math; do not reassociate.

#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <new>

namespace brevane
{

struct WideningEngine;

// The instruction sets the engine has a kernel for. Every kernel produces exactly the bits of
// WideningEngine::processScalar, the readable definition; the vector ones only do the same
// arithmetic for both paths and several frames at once.
enum class SimdLevel
{
    scalar,
    sse2,
    avx,
    avx2,
    avx512,
    wasmSimd128, // WebAssembly's 128-bit SIMD, in a module built with it
    neon,        // AArch64's Advanced SIMD, in a build for 64-bit ARM
};

// The delay lines' samples are passed in so that a kernel never needs to call inline code of
// the engine (an inline function emitted by a unit built for a wider instruction set could be
// the copy the linker keeps for everyone). A kernel returns whether the network's state is finite
// after the block (see WideningEngine::recoverFromNonFiniteState).
using EngineKernel = bool (*) (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR,
                               float* outL, float* outR, int numSamples);

const char* getName (SimdLevel level) noexcept;
bool isSupported (SimdLevel level) noexcept; // built in and usable on this CPU
SimdLevel getBestSimdLevel() noexcept;      // the widest supported level (see the dispatch unit on AVX-512)
EngineKernel getKernel (SimdLevel level) noexcept;

// The longest delay, reached at Amount 1.
constexpr double maxDelaySeconds = 0.006;

// How long a change of Amount takes to arrive.
constexpr double rampSeconds = 0.05;

// Smooths the parameter's value linearly over a fixed number of samples.
struct ValueRamp
{
    double current = 0.0;   // running value while a ramp is under way
    double target = 0.0;    // last value seen; what the ramp moves towards
    double increment = 0.0; // added to current once per sample during a ramp
    double invLength = 1.0 / 2210.0;
    int samplesLeft = 0;
    int length = 2210;

    double next() noexcept
    {
        if (samplesLeft > 0)
        {
            --samplesLeft;
            current += increment;
            return current;
        }
        return target;
    }

    void setTarget (double newTarget) noexcept
    {
        target = newTarget;
        samplesLeft = length;
        increment = (newTarget - current) * invLength;
    }

    // A new length ends any ramp under way at its target. A ramp lasts at least one sample, so
    // that its reciprocal is finite (at rates below 20 Hz a new value arrives at the next sample).
    void setLength (int newLength) noexcept
    {
        length = newLength > 0 ? newLength : 1;
        invLength = 1.0 / length;
        current = target;
        samplesLeft = 0;
    }

    // The ramp's length at a rate: rampSeconds truncated to whole samples, at least one, and no
    // more than an int counts (any rate, even one that is not a number, gives a usable length).
    static int lengthFor (double sampleRate) noexcept
    {
        const double samples = sampleRate * rampSeconds;
        if (! (samples >= 1.0))
            return 1;
        if (samples >= static_cast<double> (INT_MAX))
            return INT_MAX;
        return static_cast<int> (samples);
    }
};

// Four second-order all-pass sections per channel: (c - z^-2) / (1 - c z^-2).
struct AllpassChain
{
    static constexpr int numSections = 4;
    static constexpr double coefficients[numSections] = { 0.6923878, 0.9360654322959, 0.988229522686,
                                                          0.9987488452737 };

    // The network's whole state: for stage k (0 = the path's input, 1..4 = the output of section
    // k) and path (0 = left, 1 = right), the stage's value two samples ago and one sample ago.
    // The input of section k + 1 is the output of section k, so this one history serves as the
    // x2, x1 of section k + 1 and the y2, y1 of section k; the newest entry is the stage's current
    // value. Laid out as the vector kernels hold it, [left older, left newer, right older, right
    // newer] per stage, so that a block starts and ends with a few whole-vector moves.
    alignas (32) double history[numSections + 1][2][2] {};

    double process (int channel, double input) noexcept
    {
        double x = input; // the input of section k: the output of section k - 1 now
        for (int k = 1; k <= numSections; ++k)
        {
            double* const in = history[k - 1][channel];
            const double* const out = history[k][channel];
            const double y = coefficients[k - 1] * (x + out[0]) - in[0];
            // The section's input moves on; its output's history moves on as the input of the
            // next section (or below, for the last), after that section has read it.
            in[0] = in[1];
            in[1] = x;
            x = y;
        }
        double* const last = history[numSections][channel];
        last[0] = last[1];
        last[1] = x;
        return x;
    }
};

// Circular delay line read with 4-point Lagrange interpolation. Each push writes the sample
// twice (at the old and the new write position), so a read at a delay below one sample finds
// the newest sample in the tap that would otherwise be the future one.
//
// The line holds the longest delay at the rate it is prepared for: minSize samples up to about
// 1.666 MHz, more above, up to maxSize (the longest delay at maxFullDelayRate). Above that rate
// the delay is held at the longest the line reads (see WideningEngine::prepare).
class DelayLine
{
public:
    // Rates up to this one get their full delay: 32 x 384 kHz.
    static constexpr double maxFullDelayRate = 12288000.0;
    // Samples beyond the whole part of the longest delay: the taps reach three further back, the
    // newest sample stands twice, and a ramp's running sum may end a few ulps above 1.
    static constexpr int margin = 6;
    // The line a new engine starts with, and never less.
    static constexpr int minSize = 10000;
    static constexpr int maxSize = static_cast<int> (maxFullDelayRate * maxDelaySeconds) + margin;

    // The size that holds maxDelaySeconds at this rate, within minSize..maxSize.
    static int sizeFor (double sampleRate) noexcept
    {
        const double longest = sampleRate * maxDelaySeconds;
        if (! (longest > 0.0))
            return minSize; // also for NaN
        if (longest >= static_cast<double> (maxSize - margin))
            return maxSize;
        return std::max (minSize, static_cast<int> (longest) + margin);
    }

    DelayLine() : buffer (new double[minSize]()) {}

    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    int size() const noexcept { return length; }

    // The longest delay read() takes on this line, in samples.
    double longestDelay() const noexcept { return static_cast<double> (length - margin + 1); }

    // A buffer of newSize samples holding the newest samples of this line, each as old as it
    // was (older slots silent), for adopt(); null when the memory cannot be had. Allocates:
    // never on the audio thread.
    std::unique_ptr<double[]> resizedCopy (int newSize) const noexcept
    {
        std::unique_ptr<double[]> copy (new (std::nothrow) double[static_cast<size_t> (newSize)]());
        if (copy == nullptr)
            return copy;
        // Walking back from the write position (the newest sample, also just before it), so
        // that the write position becomes the last slot kept.
        const int kept = std::min (length, newSize);
        for (int age = 0; age < kept; ++age)
            copy[static_cast<size_t> (kept - 1 - age)] = at (writeIndex - age);
        return copy;
    }

    // Takes over a buffer from resizedCopy (newSize the size it was made for).
    void adopt (std::unique_ptr<double[]> copy, int newSize) noexcept
    {
        writeIndex = std::min (length, newSize) - 1;
        buffer = std::move (copy);
        length = newSize;
    }

    void push (double y) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = y;
        if (++writeIndex == length)
            writeIndex = 0;
        buffer[static_cast<size_t> (writeIndex)] = y;
    }

    // delay in samples, 0 <= delay <= longestDelay()
    double read (double delay) const noexcept
    {
        const int whole = static_cast<int> (delay);
        const double frac = delay - whole;
        const double f = 1.0 - frac;

        const int j = writeIndex - whole;
        const double p0 = at (j);
        const double p1 = at (j - 1);
        const double p2 = at (j - 2);
        const double p3 = at (j - 3);

        return p0 * firstWeight * (f + 1.0) * f * (f - 1.0)
             + p1 * (-0.5) * (f + 1.0) * f * (f - 2.0)
             + p2 * 0.5 * (f + 1.0) * (f - 1.0) * (f - 2.0)
             + p3 * lastWeight * f * (f - 1.0) * (f - 2.0);
    }

    void clear() noexcept { std::fill (buffer.get(), buffer.get() + length, 0.0); }

    // The samples, for the kernels (which must not call into inline code of other units).
    double* samples() noexcept { return buffer.get(); }
    const double* samples() const noexcept { return buffer.get(); }

    int writeIndex = 0;
    double firstWeight = 1.0 / 6.0;
    double lastWeight = -1.0 / 6.0;

private:
    double at (int index) const noexcept { return buffer[static_cast<size_t> (index < 0 ? index + length : index)]; }

    std::unique_ptr<double[]> buffer;
    int length = minSize;
};

// The whole engine: ramp, phase network and the two delay lines, plus the rate it works at.
struct WideningEngine
{
    ValueRamp ramp;
    AllpassChain chain;
    DelayLine leftDelay;
    DelayLine rightDelay;
    double sampleRate = 44100.0;
    // Samples of delay per unit of Amount: sampleRate x maxDelaySeconds, within what the lines read.
    double delayPerAmount = 44100.0 * maxDelaySeconds;

    // True when the engine runs at this rate with its full delay (6 ms at Amount 1); at any other
    // rate it still runs, with the delay held within its line.
    static bool holdsFullDelayAt (double rate) noexcept { return rate > 0.0 && rate <= DelayLine::maxFullDelayRate; }

    // The value that reaches the engine must be finite and within 0..1: the delay taps would
    // otherwise leave the line. Anything else is pulled into range (NaN becomes 0).
    static double guardAmount (float amount) noexcept
    {
        if (! (amount >= 0.0f)) // also catches NaN
            return 0.0;
        if (amount > 1.0f)
            return 1.0;
        return static_cast<double> (amount);
    }

    // Takes a rate (any double): the ramp's length, and lines that hold the longest delay there.
    // Growing the lines allocates, so call it where a host allows that (prepareToPlay, an LV2
    // instantiate or activate), never while the engine processes. The lines keep their newest
    // samples; should the memory not be there, they keep their size and the delay is held
    // within them.
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        ramp.setLength (ValueRamp::lengthFor (newSampleRate));

        // Both lines or neither: they share one size and write position.
        const int size = DelayLine::sizeFor (newSampleRate);
        if (size != leftDelay.size())
        {
            auto left = leftDelay.resizedCopy (size);
            auto right = rightDelay.resizedCopy (size);
            if (left != nullptr && right != nullptr)
            {
                leftDelay.adopt (std::move (left), size);
                rightDelay.adopt (std::move (right), size);
            }
        }

        // Computed as the definition does (rate x 0.006, then x w), so wherever the line holds
        // the delay the bits are the same.
        const double perAmount = newSampleRate * maxDelaySeconds;
        const double longest = leftDelay.longestDelay();
        delayPerAmount = perAmount >= 0.0 ? (perAmount <= longest ? perAmount : longest) : 0.0; // NaN: 0
    }

    // Once per block, with the parameter's value.
    void setAmount (float amount) noexcept
    {
        const double v = guardAmount (amount);
        if (v != ramp.target)
            ramp.setTarget (v);
    }

    // Processes numSamples frames with the kernel chosen for this CPU. Inputs may alias
    // outputs (in-place); inL may equal inR.
    void process (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        // A single frame is cheaper in the scalar definition than the vector state's setup.
        if (numSamples == 1)
        {
            processScalar (inL, inR, outL, outR, numSamples);
            recoverFromNonFiniteState();
        }
        else if (! kernel (*this, leftDelay.samples(), rightDelay.samples(), inL, inR, outL, outR, numSamples))
            resetState();
    }

    void useSimdLevel (SimdLevel level) noexcept
    {
        simdLevel = isSupported (level) ? level : SimdLevel::scalar;
        kernel = getKernel (simdLevel);
    }

    SimdLevel getSimdLevel() const noexcept { return simdLevel; }

    // The definition of the engine, one sample at a time; the oracle for every other kernel.
    void processScalar (const float* inL, const float* inR, float* outL, float* outR, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double xL = static_cast<double> (inL[i]);
            const double xR = static_cast<double> (inR[i]);

            const double w = ramp.next();
            const double twice = 2.0 * w;
            const double gain = twice < 1.0 ? twice : 1.0;

            const double yL = chain.process (0, xL);
            const double yR = chain.process (1, xR);
            leftDelay.push (yL);
            rightDelay.push (yR);

            const double delay = delayPerAmount * w;
            const double wetL = leftDelay.read (delay);
            const double wetR = rightDelay.read (delay);

            outL[i] = static_cast<float> (xL + gain * wetL);
            outR[i] = static_cast<float> (xR - gain * wetR);
        }
    }

    // A NaN or infinity that reaches the all-pass recurrence stays in it for ever (y[n] feeds
    // y[n + 2]) and from there fills the delay lines, so the plug-in would never recover. Every
    // value the lines receive has passed through the network's state, so checking that state
    // once per block is enough: when it is not finite, start the network and the lines afresh.
    // (The vector kernels check the state in their registers, and say whether it is finite.)
    void recoverFromNonFiniteState() noexcept
    {
        if (! stateIsFinite())
            resetState();
    }

    bool stateIsFinite() const noexcept
    {
        // v - v is 0 for a finite v and NaN otherwise; no sum, so no chain of dependent adds.
        bool finite = true;
        for (int k = 1; k <= AllpassChain::numSections; ++k)
            for (int ch = 0; ch < 2; ++ch)
                for (int age = 0; age < 2; ++age)
                    finite &= chain.history[k][ch][age] - chain.history[k][ch][age] == 0.0;
        return finite;
    }

    void resetState() noexcept
    {
        chain = AllpassChain {};
        leftDelay.clear();
        rightDelay.clear();
    }

private:
    SimdLevel simdLevel = getBestSimdLevel();
    EngineKernel kernel = getKernel (simdLevel);
};

} // namespace brevane
