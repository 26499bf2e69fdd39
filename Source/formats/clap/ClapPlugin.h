// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP plug-in object: the engine's run loop behind the CLAP C interface, and the extensions
// it answers (params, state, audio-ports, audio-ports-config, latency, tail, gui, timer-support).
// Built like the LV2 plug-in, directly on the engine: the framework appears only when a host
// opens the editor (ClapEditor.cpp).

#pragma once

#include "ClapAbi.h"
#include "RunLoop.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brevane::clap
{

constexpr clap_id amountId = 0;

// What the editor did, on its way from the UI thread to the host's event list: a single producer
// (the UI thread) and a single consumer (process or flush, which a host never runs at once), in a
// fixed ring, so neither side waits, allocates or locks.
class EditorEvents
{
public:
    struct Event
    {
        std::uint16_t type; // clapEventParamGestureBegin, clapEventParamValue, clapEventParamGestureEnd
        float value;
    };

    bool push (const Event& e) noexcept
    {
        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto next = (w + 1) % capacity;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        events[w] = e;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    bool pop (Event& e) noexcept
    {
        const auto r = readIndex.load (std::memory_order_relaxed);
        if (r == writeIndex.load (std::memory_order_acquire))
            return false;
        e = events[r];
        readIndex.store ((r + 1) % capacity, std::memory_order_release);
        return true;
    }

private:
    static constexpr std::uint32_t capacity = 256;
    std::array<Event, capacity> events {};
    std::atomic<std::uint32_t> writeIndex { 0 }, readIndex { 0 };
};

class ClapEditor;
struct ClapEditorDeleter
{
    void operator() (ClapEditor*) const noexcept; // ClapEditor.cpp, where the framework is
};

struct Plugin
{
    explicit Plugin (const clap_host* host);
    ~Plugin();

    clap_plugin object {};
    const clap_host* const host;
    const clap_host_params* hostParams = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;

    // Amount as the host sees it (get_value, state): written by the host's events, by state and
    // by the editor; the audio thread reads it at the start of each block.
    std::atomic<float> amount { 0.0f };

    RunLoop loop { 1024 };
    double sampleRate = 0.0;
    bool active = false;
    bool monoInput = false; // the audio-ports configuration: 1 -> 2 instead of 2 -> 2
    EditorEvents fromEditor;
    std::unique_ptr<ClapEditor, ClapEditorDeleter> editor;
    clap_id timerId = clapInvalidId;

    clap_process_status process (const clap_process& p) noexcept;
    void flush (const clap_input_events* in, const clap_output_events* out) noexcept;

    // Called by the editor on the UI thread.
    void editorChanged (float value);
    void editorGesture (bool starting);

private:
    float passEditorEvents (const clap_output_events* out, float current) noexcept;
};

// The value a host's double becomes: finite, within 0..1 (NaN gives 0), as the engine uses it.
inline float usableAmount (double v) noexcept
{
    if (! (v >= 0.0))
        return 0.0f;
    return v > 1.0 ? 1.0f : static_cast<float> (v);
}

// The gui extension (ClapEditor.cpp).
const clap_plugin_gui* guiExtension();
const clap_plugin_timer_support* timerExtension();

} // namespace brevane::clap
