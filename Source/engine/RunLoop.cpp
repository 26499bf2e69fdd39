// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RunLoop.h"

#include <algorithm>

namespace brevane
{
namespace
{
constexpr std::uint32_t piece = 1u << 20; // frames the engine takes at a time
}

RunLoop::RunLoop (int frames) :
    standInFrames (std::clamp (frames, minStandInFrames, maxStandInFrames)),
    standIn (new float[static_cast<size_t> (standInFrames) * 3]())
{
}

void RunLoop::Block::play (std::uint32_t from, std::uint32_t to, float amount) noexcept
{
    run.engine.setAmount (amount);
    if (to <= from)
        return;

    const auto& p = buffers;
    const std::uint32_t frames = to - from;
    if (p.inL != nullptr && p.inR != nullptr && p.outL != nullptr && p.outR != nullptr)
    {
        // A host's usual block goes to the engine in one call.
        if (frames <= piece)
            run.engine.process (p.inL + from, p.inR + from, p.outL + from, p.outR + from, static_cast<int> (frames));
        else
            run.processInPieces (p.inL + from, p.inR + from, p.outL + from, p.outR + from, frames);
        return;
    }

    const float* silence = run.standIn.get();
    float* discardL = run.standIn.get() + run.standInFrames;
    float* discardR = discardL + run.standInFrames;
    for (std::uint32_t done = 0; done < frames;)
    {
        const auto n = std::min (frames - done, static_cast<std::uint32_t> (run.standInFrames));
        const auto at = from + done;
        run.engine.process (p.inL != nullptr ? p.inL + at : silence, p.inR != nullptr ? p.inR + at : silence,
                            p.outL != nullptr ? p.outL + at : discardL, p.outR != nullptr ? p.outR + at : discardR,
                            static_cast<int> (n));
        done += n;
    }
}

// The engine takes an int count; a host's uint32_t block is handed over in pieces that fit.
void RunLoop::processInPieces (const float* l, const float* r, float* ol, float* orr, std::uint32_t frames) noexcept
{
    for (std::uint32_t done = 0; done < frames;)
    {
        const auto n = std::min (frames - done, piece);
        engine.process (l + done, r + done, ol + done, orr + done, static_cast<int> (n));
        done += n;
    }
}

} // namespace brevane
