// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The engine alone for a given number of frames, with one kernel: count-instructions.sh runs it
// under the emulator for two lengths, so that the difference is the kernel's work per frame.
//   InstructionCount <frames> scalar|neon [settled|ramp]

#include "WideningEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const int frames = std::atoi (argv[1]);
    const bool ramp = argc > 3 && std::strcmp (argv[3], "ramp") == 0;
    brevane::WideningEngine e;
    e.useSimdLevel (std::strcmp (argv[2], "neon") == 0 ? brevane::SimdLevel::neon : brevane::SimdLevel::scalar);
    e.prepare (48000.0);
    e.setAmount (0.6f);
    e.prepare (48000.0); // ends the first ramp: "settled" runs at the value from the first frame

    constexpr int block = 512;
    std::vector<float> l (block, 0.25f), r (block, -0.125f), outL (block), outR (block);
    for (int done = 0, b = 0; done < frames; done += block, ++b)
    {
        if (ramp) // a new value every block keeps a ramp running, as host automation does
            e.setAmount ((b & 1) != 0 ? 0.55f : 0.65f);
        e.process (l.data(), r.data(), outL.data(), outR.data(), block);
    }
    std::printf ("%s\n", brevane::getName (e.getSimdLevel()));
    return 0;
}
