// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// An independent model of the widening algorithm, written straight from its formulas as one
// plain loop over flat arrays. It shares no code with the engine, so a fault in either shows
// up as a mismatch.

#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace reference
{

struct Widener
{
    // The line at ordinary rates; a rate whose 6 ms need more gets a longer one (see prepare).
    static constexpr int lineSize = 10000;

    // The line's length at a rate: 10000 samples, or the whole samples of 6 ms and 6 more where
    // that is longer. How far back the line remembers shows when a higher rate reads further
    // back right after a change, so the model keeps exactly this much.
    static size_t lineFor (double sampleRate) { return std::max<size_t> (lineSize, static_cast<size_t> (sampleRate * 0.006) + 6); }

    // ramp
    double cur = 0.0, tgt = 0.0, inc = 0.0, inv = 1.0 / 2210.0;
    int left = 0, len = 2210;
    double rate = 44100.0;

    // network: per path, per section, x[n-1], x[n-2], y[n-1], y[n-2]
    double xm1[2][4] {}, xm2[2][4] {}, ym1[2][4] {}, ym2[2][4] {};

    std::vector<double> line[2] { std::vector<double> (lineSize, 0.0), std::vector<double> (lineSize, 0.0) };
    int pos[2] { 0, 0 };

    void prepare (double sampleRate)
    {
        rate = sampleRate;
        len = std::max (1, static_cast<int> (sampleRate * 0.05)); // a ramp of at least one sample
        inv = 1.0 / len;
        cur = tgt;
        left = 0;

        // A new length keeps the newest samples the line held (all of them, when it grows), in
        // order, the write position (the newest sample, which stands twice) at the last one kept.
        const size_t length = lineFor (sampleRate);
        for (int p = 0; p < 2; ++p)
            if (line[p].size() != length)
            {
                const size_t kept = std::min (length, line[p].size());
                std::vector<double> newest (length, 0.0);
                for (size_t back = 0; back < kept; ++back)
                    newest[kept - 1 - back] = tap (p, pos[p] - static_cast<int> (back));
                pos[p] = static_cast<int> (kept) - 1;
                line[p] = std::move (newest);
            }
    }

    // The value that reaches the formulas: finite, within 0..1.
    static double usable (float v)
    {
        if (v != v || v < 0.0f)
            return 0.0;
        return v > 1.0f ? 1.0 : static_cast<double> (v);
    }

    double allpass (int path, double x)
    {
        static const double c[4] = { 0.6923878, 0.9360654322959, 0.988229522686, 0.9987488452737 };
        for (int k = 0; k < 4; ++k)
        {
            const double y = c[k] * (x + ym2[path][k]) - xm2[path][k];
            xm2[path][k] = xm1[path][k];
            xm1[path][k] = x;
            ym2[path][k] = ym1[path][k];
            ym1[path][k] = y;
            x = y;
        }
        return x;
    }

    // The network and the delay lines emptied, the ramp and the write positions kept: what the
    // engine does when a non-finite value has reached its state.
    void startNetworkAfresh()
    {
        for (auto* state : { &xm1, &xm2, &ym1, &ym2 })
            for (auto& path : *state)
                for (auto& v : path)
                    v = 0.0;
        for (auto& l : line)
            std::fill (l.begin(), l.end(), 0.0);
    }

    double tap (int path, int index) const
    {
        const auto& l = line[path];
        return l[static_cast<size_t> (index < 0 ? index + static_cast<int> (l.size()) : index)];
    }

    // One block: `in` holds 1 or 2 channels, `out` receives 2.
    void block (const std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out, int n, float amount)
    {
        const double v = usable (amount);
        if (v != tgt)
        {
            tgt = v;
            left = len;
            inc = (v - cur) * inv;
        }

        out.assign (2, std::vector<float> (static_cast<size_t> (n > 0 ? n : 0)));
        for (int i = 0; i < n; ++i)
        {
            const auto si = static_cast<size_t> (i);
            const double x[2] = { in.front()[si], in.back()[si] };

            double w = tgt;
            if (left > 0)
            {
                --left;
                cur += inc;
                w = cur;
            }
            const double g = 2.0 * w < 1.0 ? 2.0 * w : 1.0;
            const double d = rate * 0.006 * w;
            const int whole = static_cast<int> (d);
            const double f = 1.0 - (d - whole);

            double wet[2];
            for (int p = 0; p < 2; ++p)
            {
                const double y = allpass (p, x[p]);
                line[p][static_cast<size_t> (pos[p])] = y;
                pos[p] = (pos[p] + 1) % static_cast<int> (line[p].size());
                line[p][static_cast<size_t> (pos[p])] = y;

                const int j = pos[p] - whole;
                wet[p] = tap (p, j) * (1.0 / 6.0) * (f + 1) * f * (f - 1)
                       + tap (p, j - 1) * (-1.0 / 2.0) * (f + 1) * f * (f - 2)
                       + tap (p, j - 2) * (1.0 / 2.0) * (f + 1) * (f - 1) * (f - 2)
                       + tap (p, j - 3) * (-1.0 / 6.0) * f * (f - 1) * (f - 2);
            }
            out[0][si] = static_cast<float> (x[0] + g * wet[0]);
            out[1][si] = static_cast<float> (x[1] - g * wet[1]);
        }
    }
};

} // namespace reference
