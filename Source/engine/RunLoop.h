// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The run loop that the plug-ins built directly on the engine share (LV2, CLAP): a host's block
// of any length, with Amount for the whole block or changing at sample offsets inside it, on
// buffers that may be shared (in-place, one source on both inputs) or missing. No framework, no
// allocation, lock or system call once constructed.
//
// What a host may do that the processor never meets is handled here: any frame count (the
// engine takes an int; longer blocks go in pieces), and unconnected ports (an input reads as
// silence, an output is not written; the engine still runs, so its state is what the connected
// ports imply).

#pragma once

#include "FlushDenormals.h"
#include "WideningEngine.h"

#include <cstdint>
#include <memory>

namespace brevane
{

// A block's buffers; any of them may be null.
struct AudioPorts
{
    const float* inL = nullptr;
    const float* inR = nullptr;
    float* outL = nullptr;
    float* outR = nullptr;
};

class RunLoop
{
public:
    // Frames processed at a time when a port is unconnected and a stand-in buffer takes its place;
    // any block length still works, in pieces. Allocates the stand-ins (not on the audio thread).
    static constexpr int minStandInFrames = 64;
    static constexpr int maxStandInFrames = 8192;
    explicit RunLoop (int standInFrames);

    // One block of the host's: denormals are flushed for its life. Amount is given per segment:
    // play (0, frames, amount) for a block with one value, or one call per stretch between the
    // sample offsets at which it changes, in order.
    class Block
    {
    public:
        Block (RunLoop& loop, const AudioPorts& ports) noexcept : run (loop), buffers (ports) {}

        // Frames [from, to) of the block with the engine heading for `amount` (guarded to 0..1 by
        // the engine, which ramps to each new value). Called with from == to it only sets Amount.
        void play (std::uint32_t from, std::uint32_t to, float amount) noexcept;

    private:
        // Silence decays the all-pass state into subnormals, which would slow every later block.
        const ScopedFlushDenormals flushDenormals;
        RunLoop& run;
        const AudioPorts buffers;
    };

    // A block with Amount read once, as the processor reads its parameter.
    void run (const AudioPorts& ports, std::uint32_t frames, float amount) noexcept
    {
        Block block (*this, ports);
        block.play (0, frames, amount);
    }

    WideningEngine engine;

private:
    void processInPieces (const float* l, const float* r, float* ol, float* orr, std::uint32_t frames) noexcept;

    const int standInFrames;
    std::unique_ptr<float[]> standIn; // one silent input, two discarded outputs
};

} // namespace brevane
