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
#include <cstddef>
#include <memory>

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
// the copy the linker keeps for everyone).
using EngineKernel = void (*) (WideningEngine&, double* lineL, double* lineR, const float* inL, const float* inR,
                               float* outL, float* outR, int numSamples);

const char* getName (SimdLevel level) noexcept;
bool isSupported (SimdLevel level) noexcept; // built in and usable on this CPU
SimdLevel getBestSimdLevel() noexcept;      // the widest supported level (see the dispatch unit on AVX-512)
EngineKernel getKernel (SimdLevel level) noexcept;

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

    // A new length ends any ramp under way at its target.
    void setLength (int newLength) noexcept
    {
        length = newLength;
        // With no ramp (length 0, rates below 20 Hz) the reciprocal is never used.
        invLength = newLength > 0 ? 1.0 / newLength : 0.0;
        current = target;
        samplesLeft = 0;
    }
};

// Four second-order all-pass sections per channel: (c - z^-2) / (1 - c z^-2).
struct AllpassChain
{
    static constexpr int numSections = 4;
    static constexpr double coefficients[numSections] = { 0.6923878, 0.9360654322959, 0.988229522686,
                                                          0.9987488452737 };

    // Per channel (0 = left path, 1 = right path), indexed by stage 0..4.
    double stage[2][numSections + 1] {};
    double x1[2][numSections + 1] {};
    double x2[2][numSections + 1] {};
    double y1[2][numSections + 1] {};
    double y2[2][numSections + 1] {};

    double process (int channel, double input) noexcept
    {
        stage[channel][0] = input;
        for (int k = 1; k <= numSections; ++k)
        {
            const double x = stage[channel][k - 1];
            const double y = coefficients[k - 1] * (x + y2[channel][k]) - x2[channel][k];
            x2[channel][k] = x1[channel][k];
            x1[channel][k] = x;
            y2[channel][k] = y1[channel][k];
            y1[channel][k] = y;
            stage[channel][k] = y;
        }
        return stage[channel][numSections];
    }
};

// Circular delay line read with 4-point Lagrange interpolation. Each push writes the sample
// twice (at the old and the new write position), so a read at a delay below one sample finds
// the newest sample in the tap that would otherwise be the future one.
class DelayLine
{
public:
    static constexpr int size = 10000;

    DelayLine() : buffer (new double[size]()) {}

    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;

    void push (double y) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = y;
        if (++writeIndex == size)
            writeIndex = 0;
        buffer[static_cast<size_t> (writeIndex)] = y;
    }

    // delay in samples, 0 <= delay < size - 3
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

    void clear() noexcept { std::fill (buffer.get(), buffer.get() + size, 0.0); }

    // The samples, for the kernels (which must not call into inline code of other units).
    double* samples() noexcept { return buffer.get(); }
    const double* samples() const noexcept { return buffer.get(); }

    int writeIndex = 0;
    double firstWeight = 1.0 / 6.0;
    double lastWeight = -1.0 / 6.0;

private:
    double at (int index) const noexcept { return buffer[static_cast<size_t> (index < 0 ? index + size : index)]; }

    std::unique_ptr<double[]> buffer;
};

// The whole engine: ramp, phase network and the two delay lines, plus the rate it works at.
struct WideningEngine
{
    ValueRamp ramp;
    AllpassChain chain;
    DelayLine leftDelay;
    DelayLine rightDelay;
    double sampleRate = 44100.0;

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

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        ramp.setLength (static_cast<int> (newSampleRate * 0.05));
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
            processScalar (inL, inR, outL, outR, numSamples);
        else
            kernel (*this, leftDelay.samples(), rightDelay.samples(), inL, inR, outL, outR, numSamples);
        recoverFromNonFiniteState();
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

            const double delay = sampleRate * 0.006 * w;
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
    void recoverFromNonFiniteState() noexcept
    {
        // v - v is 0 for a finite v and NaN otherwise; no sum, so no chain of dependent adds.
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int k = 1; k <= AllpassChain::numSections; ++k)
                finite &= (chain.y1[ch][k] - chain.y1[ch][k] == 0.0) & (chain.y2[ch][k] - chain.y2[ch][k] == 0.0);
        if (finite)
            return;

        chain = AllpassChain {};
        leftDelay.clear();
        rightDelay.clear();
    }

private:
    SimdLevel simdLevel = getBestSimdLevel();
    EngineKernel kernel = getKernel (simdLevel);
};

} // namespace brevane
