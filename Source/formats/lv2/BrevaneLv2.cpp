// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The LV2 plug-in's audio binary: the engine and the LV2 C interface, nothing else. No framework,
// so nothing starts a thread or opens a display when a host instantiates it, and run() is the
// engine's block with no lock, allocation or system call around it.
//
// run() does for the ports what the processor's block does for its buffer: Amount read once,
// guarded to 0..1 by the engine, denormals flushed; a value set before the first block is reached
// by a ramp from 0. What the processor cannot meet but an LV2 host may do is handled here: any
// block length, in-place buffers, and unconnected ports (an input reads as silence, an output is
// not written).

#include "FlushDenormals.h"
#include "Lv2Ports.h"
#include "WideningEngine.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#ifndef BREVANE_LV2_URI
#error "BREVANE_LV2_URI must name the plug-in (the build passes the identity's URI)"
#endif

namespace brevane::lv2
{
namespace
{
// Frames processed at a time when a port is unconnected and a stand-in buffer takes its place.
// A host's announced block length sizes it when known; any block length still works, in pieces.
constexpr int defaultStandInFrames = 1024;
constexpr int minStandInFrames = 64;
constexpr int maxStandInFrames = 8192;

// A block length option, read by the atom's own type and size: hosts disagree on the width of
// an atom:Int (some pass 8 bytes under that type), so a 4- or 8-byte integer of either integer
// type is taken. Returns 0 for anything else.
std::int64_t readBlockLength (const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType)
{
    if (option.value == nullptr || (option.type != intType && option.type != longType))
        return 0;
    if (option.size == sizeof (std::int32_t))
    {
        std::int32_t v;
        std::memcpy (&v, option.value, sizeof v);
        return v;
    }
    if (option.size == sizeof (std::int64_t))
    {
        std::int64_t v;
        std::memcpy (&v, option.value, sizeof v);
        return v;
    }
    return 0;
}

// The stand-in buffers' length from the host's options, if it gave any (none is required).
int standInFramesFrom (const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (auto f = features; f != nullptr && *f != nullptr; ++f)
    {
        if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map*> ((*f)->data);
        else if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
            options = static_cast<const LV2_Options_Option*> ((*f)->data);
    }
    if (map == nullptr || map->map == nullptr || options == nullptr)
        return defaultStandInFrames;

    const LV2_URID maxKey = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominalKey = map->map (map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID intType = map->map (map->handle, LV2_ATOM__Int);
    const LV2_URID longType = map->map (map->handle, LV2_ATOM__Long);

    std::int64_t maxLength = 0, nominalLength = 0;
    for (auto o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->context != LV2_OPTIONS_INSTANCE)
            continue;
        if (o->key == maxKey)
            maxLength = readBlockLength (*o, intType, longType);
        else if (o->key == nominalKey)
            nominalLength = readBlockLength (*o, intType, longType);
    }
    const std::int64_t wanted = maxLength > 0 ? maxLength : nominalLength > 0 ? nominalLength : defaultStandInFrames;
    return static_cast<int> (std::clamp<std::int64_t> (wanted, minStandInFrames, maxStandInFrames));
}

struct Instance
{
    Instance (double rate, int standIns) :
        sampleRate (rate), standInFrames (standIns),
        standIn (new float[static_cast<size_t> (standIns) * 3]()) // one silent input, two discarded outputs
    {
        // The delay lines sized for the rate here, where allocating is allowed; activate() then
        // finds them so.
        engine.prepare (rate);
    }

    void run (std::uint32_t frames) noexcept
    {
        // Silence decays the all-pass state into subnormals, which would slow every later block.
        const ScopedFlushDenormals flushDenormals;

        // Once per block, as the processor reads its parameter. An unconnected control keeps the
        // last value it had (0 until it has had one).
        if (amountPort != nullptr)
            amount = *amountPort;
        engine.setAmount (amount);

        if (frames == 0)
            return;

        if (inL != nullptr && inR != nullptr && outL != nullptr && outR != nullptr)
        {
            processInPieces (inL, inR, outL, outR, frames);
            return;
        }

        // An input left unconnected reads as silence, an output left unconnected is not written;
        // the engine still runs, so its state is what the connected ports imply.
        const float* silence = standIn.get();
        float* discardL = standIn.get() + standInFrames;
        float* discardR = discardL + standInFrames;
        for (std::uint32_t done = 0; done < frames;)
        {
            const auto n = std::min (frames - done, static_cast<std::uint32_t> (standInFrames));
            engine.process (inL != nullptr ? inL + done : silence, inR != nullptr ? inR + done : silence,
                            outL != nullptr ? outL + done : discardL, outR != nullptr ? outR + done : discardR,
                            static_cast<int> (n));
            done += n;
        }
    }

    // The engine takes an int count; a host's uint32_t block is handed over in pieces that fit.
    void processInPieces (const float* l, const float* r, float* ol, float* orr, std::uint32_t frames) noexcept
    {
        constexpr std::uint32_t piece = 1u << 20;
        for (std::uint32_t done = 0; done < frames;)
        {
            const auto n = std::min (frames - done, piece);
            engine.process (l + done, r + done, ol + done, orr + done, static_cast<int> (n));
            done += n;
        }
    }

    WideningEngine engine;
    const double sampleRate;
    const int standInFrames;
    std::unique_ptr<float[]> standIn;

    const float* inL = nullptr;
    const float* inR = nullptr;
    float* outL = nullptr;
    float* outR = nullptr;
    const float* amountPort = nullptr;
    float amount = 0.0f;
};

// A rate at which the engine would not give its full delay (or no rate at all): no instance.
LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    if (! WideningEngine::holdsFullDelayAt (rate))
        return nullptr;
    try
    {
        return new Instance (rate, standInFramesFrom (features));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void connectPort (LV2_Handle handle, std::uint32_t port, void* data)
{
    auto& p = *static_cast<Instance*> (handle);
    switch (port)
    {
    case Port::inLeft:
        p.inL = static_cast<const float*> (data);
        break;
    case Port::inRight:
        p.inR = static_cast<const float*> (data);
        break;
    case Port::outLeft:
        p.outL = static_cast<float*> (data);
        break;
    case Port::outRight:
        p.outR = static_cast<float*> (data);
        break;
    case Port::amount:
        p.amountPort = static_cast<const float*> (data);
        break;
    default:
        break;
    }
}

// As prepareToPlay: the rate (the host's, given at instantiation) and the ramp's length; a ramp
// under way ends at its target; the network and the delay lines keep their state.
void activate (LV2_Handle handle)
{
    auto& p = *static_cast<Instance*> (handle);
    p.engine.prepare (p.sampleRate);
}

void run (LV2_Handle handle, std::uint32_t frames) { static_cast<Instance*> (handle)->run (frames); }

void deactivate (LV2_Handle) {}

void cleanup (LV2_Handle handle) { delete static_cast<Instance*> (handle); }

const void* extensionData (const char*) { return nullptr; }

const LV2_Descriptor descriptor = { BREVANE_LV2_URI, instantiate, connectPort,  activate, run,
                                    deactivate,      cleanup,     extensionData };
} // namespace
} // namespace brevane::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    return index == 0 ? &brevane::lv2::descriptor : nullptr;
}
