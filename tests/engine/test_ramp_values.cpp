// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The kernels' ramp values, made side by side, against the definition's running sum added up one
// step at a time. The lanes here are plain doubles, so the check covers the method on every
// platform; each instruction set's lanes are covered by the kernels' bit-exact tests.

#include "WideningKernelImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
template <int n>
struct Lanes
{
    double v[static_cast<size_t> (n)];
};

template <int n, class F>
Lanes<n> each (F f)
{
    Lanes<n> r {};
    for (int l = 0; l < n; ++l)
        r.v[l] = f (l);
    return r;
}

// Traits with four lanes: rampValues computes each lane's preceding value itself.
struct FourWide
{
    using V = Lanes<4>;
    static V set1 (double a) { return each<4> ([a] (int) { return a; }); }
    static V make (double a, double b, double c, double d) { return { { a, b, c, d } }; }
    static V add (V a, V b) { return each<4> ([&] (int l) { return a.v[l] + b.v[l]; }); }
    static V sub (V a, V b) { return each<4> ([&] (int l) { return a.v[l] - b.v[l]; }); }
    static V mul (V a, V b) { return each<4> ([&] (int l) { return a.v[l] * b.v[l]; }); }
    static bool equal (V a, V b) { return std::memcmp (a.v, b.v, sizeof (a.v)) == 0; } // as the kernels: bit for bit
    static void store (double* p, V v) { std::memcpy (p, v.v, sizeof (v.v)); }
};

// Traits with eight lanes of their own that shift each lane's preceding value in.
struct EightWide
{
    struct RampLanes
    {
        using V = Lanes<8>;
        static constexpr int count = 8;
        static constexpr bool shifts = true;
        static V set1 (double a) { return each<8> ([a] (int) { return a; }); }
        static V steps() { return each<8> ([] (int l) { return l + 1.0; }); }
        static V add (V a, V b) { return each<8> ([&] (int l) { return a.v[l] + b.v[l]; }); }
        static V sub (V a, V b) { return each<8> ([&] (int l) { return a.v[l] - b.v[l]; }); }
        static V mul (V a, V b) { return each<8> ([&] (int l) { return a.v[l] * b.v[l]; }); }
        static bool equal (V a, V b) { return std::memcmp (a.v, b.v, sizeof (a.v)) == 0; }
        static void store (double* p, V v) { std::memcpy (p, v.v, sizeof (v.v)); }
        static V previous (V value, V before) { return each<8> ([&] (int l) { return l == 0 ? before.v[7] : value.v[l - 1]; }); }
    };
};

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Both lane widths give the definition's values and leave the sum where it leaves it.
void expectTheDefinition (double start, double increment, int count)
{
    std::vector<double> expected (static_cast<size_t> (count));
    double sum = start;
    for (auto& v : expected)
        v = sum += increment;

    const auto check = [&] (auto traits, const char* name) {
        using T = decltype (traits);
        constexpr int beyond = 8; // nothing is written past the count
        std::vector<double> got (static_cast<size_t> (count + beyond), -1.0);
        double s = start;
        brevane::kernels::rampValues<T> (s, increment, got.data(), count);
        for (int t = count; t < count + beyond; ++t)
            ASSERT_EQ (got[static_cast<size_t> (t)], -1.0) << name << ": written at " << t << " of " << count;
        for (int t = 0; t < count; ++t)
            ASSERT_TRUE (sameBits (got[static_cast<size_t> (t)], expected[static_cast<size_t> (t)]))
                << name << ": value " << t << " from " << start << " by " << increment << ": " << got[static_cast<size_t> (t)]
                << " instead of " << expected[static_cast<size_t> (t)];
        EXPECT_TRUE (sameBits (s, sum)) << name;
    };
    check (FourWide {}, "four lanes");
    check (EightWide {}, "eight lanes");
}
} // namespace

// Where the side-by-side values would go wrong, the check must catch it: the sum crossing a power
// of two either way (the spacing of doubles changes there), a start at 0, an increment exactly
// half-way between two spacings from a start where rounding to even then alternates the step, one
// too small to move the sum, one of 0 from -0 (where only the sign of zero tells the sums apart),
// and one that is not a number. Counts around the lane widths.
TEST (RampValues, EqualTheRunningSumAddedUpStepByStep)
{
    const double spacingAtHalf = std::ldexp (1.0, -53); // between doubles in [0.5, 1)
    struct Case
    {
        const char* name;
        double start, increment;
    } const cases[] = {
        { "within one binade", 0.55, (0.65 - 0.55) / 2400.0 },
        { "up across 0.5", 0.45, (0.55 - 0.45) / 240.0 },
        { "down across 0.5", 0.55, (0.45 - 0.55) / 240.0 },
        { "down across several powers of two", 0.9, -0.9 / 200.0 },
        { "from 0", 0.0, 1.0 / 2400.0 },
        { "to 0 and past it", 0.01, -0.02 / 100.0 },
        { "half-way between spacings", 0.5 + spacingAtHalf, 1.5 * spacingAtHalf },
        { "half-way, falling", 0.75 - spacingAtHalf, -2.5 * spacingAtHalf },
        { "too small to move the sum", 0.5, 0.25 * spacingAtHalf },
        { "nothing, from -0", -0.0, -0.0 },
        { "not a number", 0.5, std::numeric_limits<double>::quiet_NaN() },
    };
    for (const auto& c : cases)
        for (int count : { 1, 3, 4, 7, 8, 9, 64, 128, 200 })
        {
            SCOPED_TRACE (c.name);
            SCOPED_TRACE (count);
            expectTheDefinition (c.start, c.increment, count);
        }
}

// Ramps as the engine makes them: any value it can hold, towards any target, over lengths from a
// few samples to a second at 48 kHz.
TEST (RampValues, EqualTheRunningSumForRandomRamps)
{
    std::mt19937_64 random (32);
    std::uniform_real_distribution<double> value (0.0, 1.0);
    std::uniform_int_distribution<int> length (1, 48000), count (1, 128);
    for (int trial = 0; trial < 20000; ++trial)
    {
        const double start = trial % 10 == 0 ? 0.0 : value (random);
        const double increment = (value (random) - start) * (1.0 / length (random));
        expectTheDefinition (start, increment, count (random));
        if (HasFatalFailure())
            return;
    }
}
