// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The vector form of WideningEngine::processScalar, shared by the per-instruction-set units.
// Include it only from such a unit, after defining the unit's vector traits; everything here
// has internal linkage, so each unit keeps its own copy compiled for its instruction set.
//
// A vector holds four doubles, two frames of both paths: [left n, left n+1, right n, right n+1]
// (the traits may split that into two registers; units with wider registers also run the
// interpolation for more frames at once, see Block::wide). The all-pass recurrence y[n] = c (x[n] +
// y[n-2]) - x[n-2] reaches back two frames, so frames n and n+1 are independent of each other
// and the previous pair holds exactly the x[n-2] and y[n-2] each lane needs. Every lane does the
// scalar definition's operations in the scalar definition's order: no contraction, no
// reassociation, so every lane produces the scalar bits. The only rewrite is the right output of
// the pair registers, x + (-g) * wet, which IEEE arithmetic defines to equal x - g * wet exactly.
//
// The ramp's running sum has exactly the definition's values, found without its chain of dependent
// additions (see rampValues). What a frame derives from the ramp's value (delay, gain,
// interpolation factors) is then computed for many frames at once, each lane in the definition's
// order, and the network and the interpolation run with per-frame factors at nearly the settled
// speed (see Block::runRamp). Single frames (odd counts, a push that would cross the end of the
// line, taps that straddle the start of the line) run through the same arithmetic with one frame in
// the older lane.

#pragma once

#include "WideningEngine.h"

#include <type_traits>

#if defined(__GNUC__) || defined(__clang__)
    #define BREVANE_KERNEL_INLINE inline __attribute__ ((always_inline))
#else
    #define BREVANE_KERNEL_INLINE inline
#endif

namespace brevane::kernels
{
namespace
{

// Network state: per section the last pair of values, lanes [older, newer] for each path.
template <class T>
struct Network
{
    typename T::V xin, y1, y2, y3, y4; // input of section 1, outputs of sections 1 to 4
};

template <class T>
struct Constants
{
    using V = typename T::V;
    V c1, c2, c3, c4;           // section coefficients
    V firstWeight, lastWeight;  // the lines' outer tap weights, left in the left lanes
    V one, two, half, minusHalf;
};

// Interpolation factors of each lane, and the gain: with the right path's sign folded in, or
// unsigned where the traits subtract on the right (RightSubtracts).
template <class T>
struct Interp
{
    using V = typename T::V;
    V f, fPlus1, fMinus1, fMinus2, signedGain;
};

template <class T>
BREVANE_KERNEL_INLINE Interp<T> makeInterp (const Constants<T>& k, typename T::V f, typename T::V signedGain)
{
    return { f, T::add (f, k.one), T::sub (f, k.one), T::sub (f, k.two), signedGain };
}

// One pair of frames through the four sections.
template <class T>
BREVANE_KERNEL_INLINE typename T::V allpassPair (Network<T>& n, const Constants<T>& k, typename T::V x)
{
    const auto a1 = T::sub (T::mul (k.c1, T::add (x, n.y1)), n.xin);
    const auto a2 = T::sub (T::mul (k.c2, T::add (a1, n.y2)), n.y1);
    const auto a3 = T::sub (T::mul (k.c3, T::add (a2, n.y3)), n.y2);
    const auto a4 = T::sub (T::mul (k.c4, T::add (a3, n.y4)), n.y3);
    n.xin = x;
    n.y1 = a1;
    n.y2 = a2;
    n.y3 = a3;
    n.y4 = a4;
    return a4;
}

// One frame, computed in the older lanes; the state then moves on by one frame.
template <class T>
BREVANE_KERNEL_INLINE typename T::V allpassOne (Network<T>& n, const Constants<T>& k, typename T::V x)
{
    const auto a1 = T::sub (T::mul (k.c1, T::add (x, n.y1)), n.xin);
    const auto a2 = T::sub (T::mul (k.c2, T::add (a1, n.y2)), n.y1);
    const auto a3 = T::sub (T::mul (k.c3, T::add (a2, n.y3)), n.y2);
    const auto a4 = T::sub (T::mul (k.c4, T::add (a3, n.y4)), n.y3);
    n.xin = T::shiftIn (n.xin, x);
    n.y1 = T::shiftIn (n.y1, a1);
    n.y2 = T::shiftIn (n.y2, a2);
    n.y3 = T::shiftIn (n.y3, a3);
    n.y4 = T::shiftIn (n.y4, a4);
    return a4;
}

// Traits whose paths sit in registers of their own may keep the gain unsigned in both and
// subtract on the right (rightSubtracts): one sign flip fewer per frame, and the same bits.
template <class T, class = void>
struct RightSubtracts : std::false_type
{
};

template <class T>
struct RightSubtracts<T, std::void_t<decltype (T::rightSubtracts)>> : std::bool_constant<T::rightSubtracts>
{
};

// Lagrange interpolation through the four taps and the output, in the definition's order.
// T is the pair traits, or the wide ones where the unit has them.
template <class T, class K, class I>
BREVANE_KERNEL_INLINE typename T::V output (const K& k, const I& ip, typename T::V x, typename T::V p0, typename T::V p1,
                                            typename T::V p2, typename T::V p3)
{
    const auto t0 = T::mul (T::mul (T::mul (T::mul (p0, k.firstWeight), ip.fPlus1), ip.f), ip.fMinus1);
    const auto t1 = T::mul (T::mul (T::mul (T::mul (p1, k.minusHalf), ip.fPlus1), ip.f), ip.fMinus2);
    const auto t2 = T::mul (T::mul (T::mul (T::mul (p2, k.half), ip.fPlus1), ip.fMinus1), ip.fMinus2);
    const auto t3 = T::mul (T::mul (T::mul (T::mul (p3, k.lastWeight), ip.f), ip.fMinus1), ip.fMinus2);
    const auto wet = T::add (T::add (T::add (t0, t1), t2), t3);
    if constexpr (RightSubtracts<T>::value)
        return T::addAndSubtract (x, T::mul (ip.signedGain, wet));
    else
        return T::add (x, T::mul (ip.signedGain, wet));
}

// What the ramp's value w means for one frame: the delay split into whole and fraction, and the gain.
struct FrameParams
{
    int whole;
    double f;
    double gain;
};

BREVANE_KERNEL_INLINE FrameParams frameParams (double delayPerAmount, double w) noexcept
{
    const double delay = delayPerAmount * w;
    const int whole = static_cast<int> (delay);
    const double frac = delay - whole;
    const double twice = 2.0 * w;
    return { whole, 1.0 - frac, twice < 1.0 ? twice : 1.0 };
}

// How many frames of a ramp are prepared at a time, on the stack.
constexpr int rampChunk = 128;

// The lanes rampValues works in: the traits' own vector of four, unless the traits name wider
// ones (RampLanes), so that the values are stored as wide as the kernel later loads them.
template <class T>
struct FourLanes
{
    using V = typename T::V;
    static constexpr int count = 4;
    static constexpr bool shifts = false; // no previous(): rampValues computes each lane's preceding value
    static BREVANE_KERNEL_INLINE V previous (V, V) { return {}; }
    static BREVANE_KERNEL_INLINE V set1 (double a) { return T::set1 (a); }
    static BREVANE_KERNEL_INLINE V steps() { return T::make (1.0, 2.0, 3.0, 4.0); }
    static BREVANE_KERNEL_INLINE V add (V a, V b) { return T::add (a, b); }
    static BREVANE_KERNEL_INLINE V sub (V a, V b) { return T::sub (a, b); }
    static BREVANE_KERNEL_INLINE V mul (V a, V b) { return T::mul (a, b); }
    static BREVANE_KERNEL_INLINE bool equal (V a, V b) { return T::equal (a, b); }
    static BREVANE_KERNEL_INLINE void store (double* p, V v) { T::store (p, v); }
};

template <class T, class = void>
struct RampLanesOf
{
    using Type = FourLanes<T>;
};

template <class T>
struct RampLanesOf<T, std::void_t<typename T::RampLanes>>
{
    using Type = typename T::RampLanes;
};

// The ramp's next `count` values, exactly as the definition's `current += increment` gives them
// one after the other, with `sum` moved on to the last. Added up one by one, they are a chain of
// dependent additions that would set the pace of the whole ramp. But while the sum stays between
// two powers of two, every step rounds the increment to the same spacing and so adds the same
// amount d exactly: the k-th value from a start s is s + k d, exactly. Those are computed a vector
// at a time, side by side, and each is checked bit for bit against the definition's own step (the
// value before it plus the increment), so every value passed on is the definition's. Where a check fails
// (the sum crosses a power of two, or an increment lies exactly half-way between two spacings),
// that vector's values are added up one by one, and the side-by-side run starts again from the
// last of them.
template <class T>
BREVANE_KERNEL_INLINE void rampValues (double& sum, double increment, double* values, int count) noexcept
{
    using L = typename RampLanesOf<T>::Type;
    using V = typename L::V;
    constexpr int lanes = L::count;
    const V inc = L::set1 (increment), one = L::set1 (1.0), width = L::set1 (static_cast<double> (lanes));
    int t = 0;
    // With an increment of 0 there is nothing to gain, and a start of -0 would be checked against
    // s + 0 d, which is +0.
    while (increment != 0.0 && count - t >= lanes)
    {
        const V start = L::set1 (sum);
        const V step = L::set1 ((sum + increment) - sum);
        V k = L::steps(); // each lane's steps from the start: 1, 2, ...
        V last = start;   // the values before this group, the one before its first in the last lane
        const int from = t;
        for (; count - t >= lanes; t += lanes, k = L::add (k, width))
        {
            const V value = L::add (start, L::mul (k, step));
            V before;
            if constexpr (L::shifts)
                before = L::previous (value, last);
            else
                before = L::add (start, L::mul (L::sub (k, one), step));
            if (! L::equal (L::add (before, inc), value))
                break;
            L::store (values + t, value);
            last = value;
        }
        if (t > from)
            sum = values[t - 1];
        if (count - t < lanes)
            break;
        for (int l = 0; l < lanes; ++l)
        {
            sum += increment;
            values[t + l] = sum;
        }
        t += lanes;
    }
    for (; t < count; ++t)
    {
        sum += increment;
        values[t] = sum;
    }
}

// A chunk of a running ramp: for each frame, what the definition derives from the ramp's value.
struct RampFrames
{
    alignas (64) double f[rampChunk];
    alignas (64) double gain[rampChunk];
    alignas (64) int whole[rampChunk];

    // Per frame and in the definition's order: the delay, its whole and fractional parts and the
    // gain (a loop free to run several frames at once).
    BREVANE_KERNEL_INLINE void derive (int count, double delayPerAmount, const double* w) noexcept
    {
        for (int m = 0; m < count; ++m)
        {
            const double delay = delayPerAmount * w[m];
            const int wholePart = static_cast<int> (delay);
            const double twice = 2.0 * w[m];
            whole[m] = wholePart;
            f[m] = 1.0 - (delay - wholePart);
            gain[m] = twice < 1.0 ? twice : 1.0;
        }
    }
};

// The constants in the wide registers, where the traits have them (nothing otherwise).
template <class T, bool = T::hasWide>
struct WideConstants
{
    struct Type
    {
    };
    static Type make (const Constants<T>&) { return {}; }
};

template <class T>
struct WideConstants<T, true>
{
    using Type = Constants<typename T::Wide>;
    static Type make (const Constants<T>& k) { return T::Wide::widen (k); }
};

template <class T>
struct Block
{
    using V = typename T::V;

    double* const lineL;
    double* const lineR;
    const float* const inL;
    const float* const inR;
    float* const outL;
    float* const outR;
    const int lineSize; // both lines have it
    Network<T> net;
    Constants<T> k;
    int pos; // where the next push writes
    int i = 0;
    typename WideConstants<T>::Type kWide {}; // k in the wide registers, made once per block

    BREVANE_KERNEL_INLINE int wrapped (int index) const noexcept { return index < 0 ? index + lineSize : index; }

    // One frame in the older lanes, with any delay: each tap index is wrapped on its own.
    BREVANE_KERNEL_INLINE void single (Network<T>& n, const FrameParams& p, const Interp<T>& ip)
    {
        const V x = T::loadIn1 (inL + i, inR + i);
        const V y = allpassOne (n, k, x);
        T::storeOlder (lineL + pos, lineR + pos, y);
        pos = pos + 1 == lineSize ? 0 : pos + 1;

        // The newest sample stands at pos - 1 (and, in the scalar line, once more at pos).
        const int j = pos - p.whole;
        const int i0 = wrapped (p.whole == 0 ? j - 1 : j), i1 = wrapped (j - 1), i2 = wrapped (j - 2), i3 = wrapped (j - 3);
        const V out = output<T> (k, ip, x, T::loadDup (lineL + i0, lineR + i0), T::loadDup (lineL + i1, lineR + i1),
                              T::loadDup (lineL + i2, lineR + i2), T::loadDup (lineL + i3, lineR + i3));
        T::storeOut1 (outL + i, outR + i, out);
        ++i;
    }

    // `count` pairs with one delay, whose taps for frames n and n+1 are neighbours in the line.
    // `base` is the index of the first frame's p0 (wrapped into the line for the whole run).
    // The hot loop: state, constants and factors are copied into locals so that they stay in
    // registers (the recurrence must not wait on memory).
    BREVANE_KERNEL_INLINE void pairs (Network<T>& state, int count, int base, int whole, const Interp<T>& factors)
    {
        Network<T> n = state;
        const Constants<T> kk = k;
        const Interp<T> ip = factors;
        const int first = whole == 0 ? 1 : 0; // at delay 0, p0 is the newest sample again
        for (int m = 0; m < count; ++m)
        {
            const V x = T::loadIn2 (inL + i, inR + i);
            T::storePair (lineL + pos, lineR + pos, allpassPair (n, kk, x));
            const double* tl = lineL + base;
            const double* tr = lineR + base;
            const V out = output<T> (kk, ip, x, T::loadPair (tl - first, tr - first), T::loadPair (tl - 1, tr - 1),
                                  T::loadPair (tl - 2, tr - 2), T::loadPair (tl - 3, tr - 3));
            T::storeOut2 (outL + i, outR + i, out);
            i += 2;
            pos += 2;
            base += 2;
        }
        if (pos == lineSize)
            pos = 0;
        state = n;
    }

    // Where the traits have registers of eight doubles, several pairs at a time: the
    // recurrence still runs pair by pair (frame n + 2 needs frame n), the interpolation and the
    // output for all the frames at once, each path's frames side by side in its own register.
    template <class W>
    BREVANE_KERNEL_INLINE void wide (Network<T>& state, int count, int base, int whole, const FrameParams& p)
    {
        constexpr int frames = W::frames;
        Network<T> n = state;
        const Constants<T> kk = k;
        const Constants<W> kw = kWide;
        const Interp<W> ip = makeInterp (kw, W::set1 (p.f), W::signedGain (p.gain));
        const int first = whole == 0 ? 1 : 0;
        for (int m = 0; m < count; ++m)
        {
            for (int f = 0; f < frames; f += 2)
                T::storePair (lineL + pos + f, lineR + pos + f, allpassPair (n, kk, T::loadIn2 (inL + i + f, inR + i + f)));
            const double* tl = lineL + base;
            const double* tr = lineR + base;
            const auto out = output<W> (kw, ip, W::loadIn (inL + i, inR + i), W::loadTaps (tl - first, tr - first),
                                        W::loadTaps (tl - 1, tr - 1), W::loadTaps (tl - 2, tr - 2), W::loadTaps (tl - 3, tr - 3));
            W::storeOut (outL + i, outR + i, out);
            i += frames;
            pos += frames;
            base += frames;
        }
        state = n;
    }

    // How many pairs from here can run through pairs() with this delay, and their base index;
    // 0 when the next frame has to go alone.
    BREVANE_KERNEL_INLINE int pairsPossible (int whole, int& base) const noexcept
    {
        if (pos > lineSize - 2)
            return 0; // the pair's push would cross the end of the line
        if (pos - 2 - whole >= 0)
        {
            base = pos + 1 - whole;
            return (lineSize - 2 - pos) / 2 + 1;
        }
        if (pos + 2 - whole < 0)
        {
            base = pos + 1 - whole + lineSize;
            return (whole - 3 - pos) / 2 + 1;
        }
        return 0; // the taps straddle the start of the line
    }

    // Frames up to `end` at the settled value.
    void runSettled (int end, double delayPerAmount, double w)
    {
        const FrameParams p = frameParams (delayPerAmount, w);
        const Interp<T> ip = makeInterp (k, T::set1 (p.f), T::signedGain (p.gain, p.gain));
        Network<T> n = net;
        while (end - i >= 2)
        {
            int base = 0;
            const int possible = pairsPossible (p.whole, base);
            if (possible == 0)
            {
                single (n, p, ip);
                continue;
            }
            const int wanted = (end - i) / 2;
            int count = possible < wanted ? possible : wanted;
            if constexpr (T::hasWide)
            {
                // A wide step pushes its frames before it reads their taps. Taps that lie just
                // ahead of the write position (a delay within a few samples of the line's length)
                // would then read frames the step has just pushed: those delays go pair by pair.
                constexpr int frames = T::Wide::frames;
                if (base <= pos + 1 || base - 3 >= pos + frames)
                {
                    constexpr int pairsPerStep = frames / 2;
                    const int steps = count / pairsPerStep;
                    wide<typename T::Wide> (n, steps, base, p.whole, p);
                    base += 2 * pairsPerStep * steps;
                    count -= pairsPerStep * steps;
                }
            }
            pairs (n, count, base, p.whole, ip);
        }
        if (i < end)
            single (n, p, ip);
        net = n;
    }

    // Frames up to `end` while the ramp runs, a chunk at a time: the ramp's values first (see
    // rampValues), then what each frame derives from its value (delay, gain, interpolation
    // factors), computed for several frames at once, each lane in the definition's order; the
    // network and the interpolation run with per-frame factors two frames (or a wide register's
    // worth) at a time, nearly as fast as with a settled value.
    void runRamp (int end, double delayPerAmount, double& current, double increment)
    {
        alignas (64) double values[rampChunk];
        Network<T> n = net;
        while (i < end)
        {
            const int count = end - i < rampChunk ? end - i : rampChunk;
            rampValues<T> (current, increment, values, count);
            runVarying (n, values, count, delayPerAmount);
        }
        net = n;
    }

    // `count` frames with the ramp's values `w`.
    void runVarying (Network<T>& state, const double* w, int count, double delayPerAmount)
    {
        Network<T> n = state;
        const Constants<T> kk = k;
        int m = 0;
        if constexpr (T::hasWide)
        {
            // The wide kernels compute each group's factors in registers; the odd pair computes its own.
            using W = typename T::Wide;
            const auto pairAt = [&] (int at) {
                const FrameParams a = frameParams (delayPerAmount, w[at]), b = frameParams (delayPerAmount, w[at + 1]);
                pairVarying (n, kk, makeInterp (kk, T::make (a.f, b.f, a.f, b.f), T::signedGain (a.gain, b.gain)), a.whole, b.whole);
            };
            while (count - m >= 2)
            {
                const int ran = count - m >= W::frames ? wideVarying<W> (n, w + m, (count - m) / W::frames, delayPerAmount) : 0;
                m += ran * W::frames;
                if (ran != 0 || count - m < 2)
                    continue;
                if (pos == lineSize - 1)
                    single (n, frameParams (delayPerAmount, w[m++]));
                else
                {
                    pairAt (m);
                    m += 2;
                }
            }
        }
        else
        {
            RampFrames rf;
            rf.derive (count, delayPerAmount, w);
            while (count - m >= 2)
            {
                // As many pairs as keep the whole delay of the first frame, as when settled.
                const int whole = rf.whole[m];
                int base = 0;
                const int possible = pairsPossible (whole, base);
                const int wanted = (count - m) / 2;
                const int ran = possible == 0 ? 0 : pairsVarying (n, kk, rf, m, possible < wanted ? possible : wanted, base, whole);
                m += 2 * ran;
                if (ran != 0 || count - m < 2)
                    continue;
                if (pos == lineSize - 1)
                    single (n, frameParams (delayPerAmount, w[m++]));
                else
                {
                    pairVarying (n, kk, loadInterp (kk, rf, m), rf.whole[m], rf.whole[m + 1]);
                    m += 2;
                }
            }
        }
        if (m < count)
            single (n, frameParams (delayPerAmount, w[m]));
        state = n;
    }

    static BREVANE_KERNEL_INLINE Interp<T> loadInterp (const Constants<T>& kk, const RampFrames& rf, int m)
    {
        return makeInterp (kk, T::loadFrames (rf.f + m), T::loadGains (rf.gain + m));
    }

    // Up to `count` pairs from frame m on, as long as both frames of a pair have the whole delay
    // `whole` (rf.whole[m]); `base` as pairsPossible() gives it. Returns how many pairs ran.
    BREVANE_KERNEL_INLINE int pairsVarying (Network<T>& state, const Constants<T>& kk, const RampFrames& rf, int m, int count,
                                            int base, int whole)
    {
        // Along a ramp the whole delays never go back (see wideVarying), so the frames that keep
        // `whole` are the ones before the first that does not: found once, not checked per pair.
        int last = m + 2 * count - 1;
        if (rf.whole[last] != whole)
        {
            int same = m; // rf.whole[same] == whole, rf.whole[last] != whole
            while (last - same > 1)
            {
                const int mid = same + (last - same) / 2;
                (rf.whole[mid] == whole ? same : last) = mid;
            }
            count = (last - m) / 2;
        }

        Network<T> n = state;
        const int first = whole == 0 ? 1 : 0; // at delay 0, p0 is the newest sample again
#if defined(__GNUC__)
    #pragma GCC unroll 2
#endif
        for (int ran = 0; ran < count; ++ran)
        {
            const Interp<T> ip = loadInterp (kk, rf, m + 2 * ran);
            const V x = T::loadIn2 (inL + i, inR + i);
            T::storePair (lineL + pos, lineR + pos, allpassPair (n, kk, x));
            const double* tl = lineL + base;
            const double* tr = lineR + base;
            const V out = output<T> (kk, ip, x, T::loadPair (tl - first, tr - first), T::loadPair (tl - 1, tr - 1),
                                     T::loadPair (tl - 2, tr - 2), T::loadPair (tl - 3, tr - 3));
            T::storeOut2 (outL + i, outR + i, out);
            i += 2;
            pos += 2;
            base += 2;
        }
        if (pos == lineSize)
            pos = 0;
        state = n;
        return count;
    }

    BREVANE_KERNEL_INLINE void single (Network<T>& n, const FrameParams& p)
    {
        single (n, p, makeInterp (k, T::set1 (p.f), T::signedGain (p.gain, p.gain)));
    }

    // Frames i and i + 1 with their own factors and whole delays; the caller makes sure that the
    // pair's push does not cross the end of the line.
    BREVANE_KERNEL_INLINE void pairVarying (Network<T>& n, const Constants<T>& kk, const Interp<T>& ip, int wholeA, int wholeB)
    {
        const V x = T::loadIn2 (inL + i, inR + i);
        T::storePair (lineL + pos, lineR + pos, allpassPair (n, kk, x));

        // Tap indices of each frame; the second frame's write position is one further on.
        const int ja = pos + 1 - wholeA, jb = pos + 2 - wholeB;
        V p0, p1, p2, p3;
        if (wholeA == wholeB && (ja - 3 >= 0 || ja + 1 < 0))
        {
            const int base = wrapped (ja);
            const int first = wholeA == 0 ? 1 : 0;
            p0 = T::loadPair (lineL + base - first, lineR + base - first);
            p1 = T::loadPair (lineL + base - 1, lineR + base - 1);
            p2 = T::loadPair (lineL + base - 2, lineR + base - 2);
            p3 = T::loadPair (lineL + base - 3, lineR + base - 3);
        }
        else
        {
            const int a0 = wrapped (wholeA == 0 ? ja - 1 : ja), b0 = wrapped (wholeB == 0 ? jb - 1 : jb);
            const int a1 = wrapped (ja - 1), a2 = wrapped (ja - 2), a3 = wrapped (ja - 3);
            const int b1 = wrapped (jb - 1), b2 = wrapped (jb - 2), b3 = wrapped (jb - 3);
            p0 = T::loadLanes (lineL + a0, lineL + b0, lineR + a0, lineR + b0);
            p1 = T::loadLanes (lineL + a1, lineL + b1, lineR + a1, lineR + b1);
            p2 = T::loadLanes (lineL + a2, lineL + b2, lineR + a2, lineR + b2);
            p3 = T::loadLanes (lineL + a3, lineL + b3, lineR + a3, lineR + b3);
        }
        T::storeOut2 (outL + i, outR + i, output<T> (kk, ip, x, p0, p1, p2, p3));
        i += 2;
        pos = pos + 2 == lineSize ? 0 : pos + 2;
    }

    // One wide register's worth of frames of a ramp, from frame `at` (pushed at `push` in the
    // lines): the network pair by pair, then the interpolation for all the frames at once, the
    // first frame's taps from `tap` on (p0 at tap - first, p1 at tap - 1, and so on), and one
    // sample older in the lanes of `older`.
    template <class W>
    BREVANE_KERNEL_INLINE void rampGroup (Network<T>& n, const Constants<T>& kk, const Constants<W>& kw,
                                          const Interp<W>& ip, typename W::Mask older, int at, int push, int tap,
                                          int first)
    {
        constexpr int frames = W::frames;
        for (int f = 0; f < frames; f += 2)
            T::storePair (lineL + push + f, lineR + push + f,
                          allpassPair (n, kk, T::loadIn2 (inL + at + f, inR + at + f)));

        const double* tl = lineL + tap;
        const double* tr = lineR + tap;
        const auto x = W::loadIn (inL + at, inR + at);
        if (older == 0)
            W::storeOut (outL + at, outR + at,
                         output<W> (kw, ip, x, W::loadTaps (tl - first, tr - first), W::loadTaps (tl - 1, tr - 1),
                                    W::loadTaps (tl - 2, tr - 2), W::loadTaps (tl - 3, tr - 3)));
        else
        {
            // The frames whose whole delay is one more read every tap one sample older.
            const auto t0 = W::loadTaps (tl - first, tr - first), t1 = W::loadTaps (tl - 1, tr - 1);
            const auto t2 = W::loadTaps (tl - 2, tr - 2), t3 = W::loadTaps (tl - 3, tr - 3);
            const auto t4 = W::loadTaps (tl - 4, tr - 4);
            W::storeOut (outL + at, outR + at,
                         output<W> (kw, ip, x, W::select (older, t0, t1), W::select (older, t1, t2),
                                    W::select (older, t2, t3), W::select (older, t3, t4)));
        }
    }

    // Up to `groups` wide registers' worth of frames from i on, each group as long as its frames'
    // whole delays differ by at most one sample and its taps neither straddle the start of the line
    // nor push across its end; returns how many groups ran. Within a ramp the value moves one way
    // only (each sum rounds to the nearest double, never back past the value it started from), and
    // so do the delay and its whole part: when the first and the last frame's whole delays differ
    // by at most one, every frame's is the smaller of the two, W, or W + 1. A ramp moves the delay
    // by about 0.12 samples per frame at most, so that is nearly always the case. Each lane's taps
    // are then those of W, or one sample older: two neighbouring loads and a per-lane choice.
    template <class W>
    BREVANE_KERNEL_INLINE int wideVarying (Network<T>& state, const double* w, int groups, double delayPerAmount)
    {
        constexpr int frames = W::frames;
        const int room = (lineSize - pos) / frames;
        const int wanted = groups < room ? groups : room;
        if (wanted == 0)
            return 0;

        // The whole delays along the run lie between those of its first and last frames (the
        // ramp moves one way). When none is 0 and every tap lies after the start of the line, no
        // group needs the delay-0 tap or a wrapped base: a leaner loop.
        const int wholeStart = frameParams (delayPerAmount, w[0]).whole;
        const int wholeEnd = frameParams (delayPerAmount, w[frames * wanted - 1]).whole;
        const int fewest = wholeStart < wholeEnd ? wholeStart : wholeEnd;
        const int most = wholeStart < wholeEnd ? wholeEnd : wholeStart;
        const int ran = fewest >= 1 && pos - most - 3 >= 0 ? wideVaryingRun<W, true> (state, w, wanted, delayPerAmount)
                                                           : wideVaryingRun<W, false> (state, w, wanted, delayPerAmount);
        if (pos == lineSize)
            pos = 0;
        return ran;
    }

    // wideVarying's loop. `inLine`: every tap of the run lies after the start of the line and no
    // whole delay is 0. Everything the loop touches is in locals, so that it stays in registers.
    template <class W, bool inLine>
    BREVANE_KERNEL_INLINE int wideVaryingRun (Network<T>& state, const double* w, int wanted, double delayPerAmount)
    {
        constexpr int frames = W::frames;
        Network<T> n = state;
        const Constants<T> kk = k;
        const Constants<W> kw = kWide;
        const int from = i;
        const int to = i + frames * wanted;
        int at = from;
        int push = pos;
        for (; at < to; at += frames, push += frames, w += frames)
        {
            const int wholeFirst = frameParams (delayPerAmount, w[0]).whole;
            const int wholeLast = frameParams (delayPerAmount, w[frames - 1]).whole;
            if (static_cast<unsigned> (wholeLast - wholeFirst + 1) > 2u)
                break; // more than one sample apart
            const int least = wholeFirst < wholeLast ? wholeFirst : wholeLast;
            int first = 0;
            int tap = push + 1 - least; // the first frame's p0, for a whole delay of `least`
            if constexpr (! inLine)
            {
                first = least == 0 ? 1 : 0; // at delay 0, p0 is the newest sample again
                if (tap - 4 < 0)
                {
                    if (tap - first + frames - 1 >= 0)
                        break; // the taps straddle the start of the line
                    tap += lineSize;
                    if (tap - 4 < push + frames)
                        break; // they would read frames this group pushes (see runSettled)
                }
            }
            typename W::Mask older;
            const Interp<W> ip = W::rampInterp (kw, w, delayPerAmount, least, wholeFirst != wholeLast, older);
            rampGroup<W> (n, kk, kw, ip, older, at, push, tap, first);
        }
        i = at;
        pos = push;
        state = n;
        return (at - from) / frames;
    }
};

// Returns whether the network's state is finite after the block.
template <class T>
bool processBlock (WideningEngine& e, double* lineL, double* lineR, const float* inL, const float* inR, float* outL,
                   float* outR, int numSamples)
{
    // Nothing runs, so the state is as finite as the last block left it (every block is checked).
    if (numSamples <= 0)
        return true;

    auto& history = e.chain.history;
    const auto* coeff = AllpassChain::coefficients;
    Block<T> b { lineL, lineR, inL, inR, outL, outR, e.leftDelay.size(), {}, {}, e.leftDelay.writeIndex };

    b.k.c1 = T::set1 (coeff[0]);
    b.k.c2 = T::set1 (coeff[1]);
    b.k.c3 = T::set1 (coeff[2]);
    b.k.c4 = T::set1 (coeff[3]);
    b.k.firstWeight = T::make (e.leftDelay.firstWeight, e.leftDelay.firstWeight, e.rightDelay.firstWeight,
                               e.rightDelay.firstWeight);
    b.k.lastWeight = T::make (e.leftDelay.lastWeight, e.leftDelay.lastWeight, e.rightDelay.lastWeight,
                              e.rightDelay.lastWeight);
    b.k.one = T::set1 (1.0);
    b.k.two = T::set1 (2.0);
    b.k.half = T::set1 (0.5);
    b.k.minusHalf = T::set1 (-0.5);
    b.kWide = WideConstants<T>::make (b.k);

    // The network's history is kept in the registers' layout: a stage's two values per path.
    const auto loadStage = [&history] (int s) { return T::loadStage (history[s][0]); };
    b.net.xin = loadStage (0);
    b.net.y1 = loadStage (1);
    b.net.y2 = loadStage (2);
    b.net.y3 = loadStage (3);
    b.net.y4 = loadStage (4);

    const double delayPerAmount = e.delayPerAmount;
    auto& ramp = e.ramp;
    if (ramp.samplesLeft > 0)
    {
        const int end = numSamples < ramp.samplesLeft ? numSamples : ramp.samplesLeft;
        double current = ramp.current;
        b.runRamp (end, delayPerAmount, current, ramp.increment);
        ramp.current = current;
        ramp.samplesLeft -= end;
    }
    if (b.i < numSamples)
        b.runSettled (numSamples, delayPerAmount, ramp.target);

    // The newest sample also stands at the write position, as a push leaves it.
    lineL[b.pos] = lineL[b.pos == 0 ? b.lineSize - 1 : b.pos - 1];
    lineR[b.pos] = lineR[b.pos == 0 ? b.lineSize - 1 : b.pos - 1];
    e.leftDelay.writeIndex = b.pos;
    e.rightDelay.writeIndex = b.pos;

    T::storeStage (history[0][0], b.net.xin);
    T::storeStage (history[1][0], b.net.y1);
    T::storeStage (history[2][0], b.net.y2);
    T::storeStage (history[3][0], b.net.y3);
    T::storeStage (history[4][0], b.net.y4);

    // v - v is 0 in every lane where v is finite, NaN elsewhere; a sum of zeros and NaNs is 0
    // only when every term is.
    const auto zero = [] (typename T::V v) { return T::sub (v, v); };
    double lanes[4];
    T::store (lanes, T::add (T::add (zero (b.net.y1), zero (b.net.y2)), T::add (zero (b.net.y3), zero (b.net.y4))));
    return (lanes[0] == 0.0) & (lanes[1] == 0.0) & (lanes[2] == 0.0) & (lanes[3] == 0.0);
}

} // namespace
} // namespace brevane::kernels
