// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built CLAP plug-in as a CLAP host runs it, for the benchmark: loaded with dlopen, one
// instance activated at the bench's rate, Amount set once through a parameter event, then blocks
// with an empty event list (what a host sends when nothing moves) or, under automation, one
// parameter event at the block's start.

#pragma once

#include "ClapAbi.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace bench
{

class ClapInstance
{
public:
    static std::unique_ptr<ClapInstance> create (const char* path, const char* id, double rate, int maxBlock, float amount)
    {
        void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        const auto* entry = static_cast<const clap_plugin_entry*> (dlsym (library, "clap_entry"));
        if (entry == nullptr || ! entry->init (path))
            return nullptr;
        const auto* factory = static_cast<const clap_plugin_factory*> (entry->get_factory (clapPluginFactoryId));
        if (factory == nullptr)
            return nullptr;
        std::unique_ptr<ClapInstance> made (new ClapInstance());
        made->plugin = factory->create_plugin (factory, &made->host, id);
        if (made->plugin == nullptr || ! made->plugin->init (made->plugin)
            || ! made->plugin->activate (made->plugin, rate, 1, static_cast<std::uint32_t> (maxBlock))
            || ! made->plugin->start_processing (made->plugin))
            return nullptr;

        // Amount, in a block of its own before the timed ones.
        made->pending.header = { sizeof (clap_event_param_value), 0, clapCoreEventSpaceId, clapEventParamValue, 0 };
        made->pending.value = amount;
        made->events = { made.get(), [] (const clap_input_events* l) -> std::uint32_t {
                            return static_cast<const ClapInstance*> (l->ctx)->eventCount;
                        },
                         [] (const clap_input_events* l, std::uint32_t) -> const clap_event_header* {
                             return &static_cast<const ClapInstance*> (l->ctx)->pending.header;
                         } };
        made->setAmountWithNextBlock (amount);
        float silence[64] {}, out[2][64];
        made->run (silence, silence, out[0], out[1], 64);
        return made;
    }

    ~ClapInstance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin); // the library stays loaded
    }

    void run (const float* inL, const float* inR, float* outL, float* outR, int n)
    {
        float* ins[2] = { const_cast<float*> (inL), const_cast<float*> (inR) };
        float* outs[2] = { outL, outR };
        clap_audio_buffer in { ins, nullptr, 2, 0, 0 }, out { outs, nullptr, 2, 0, 0 };
        clap_process p { 0, static_cast<std::uint32_t> (n), nullptr, &in, &out, 1, 1, &events, &sink };
        plugin->process (plugin, &p);
        eventCount = 0;
    }

    // Amount as a parameter event at the start of the next block only, as host automation sends it.
    void setAmountWithNextBlock (float value)
    {
        pending.value = value;
        eventCount = 1;
    }

private:
    ClapInstance()
    {
        host.clap_version = clapVersion;
        host.name = host.vendor = host.url = host.version = "brevane-bench";
        host.get_extension = [] (const clap_host*, const char*) -> const void* { return nullptr; };
        host.request_restart = host.request_process = host.request_callback = [] (const clap_host*) {};
        sink.try_push = [] (const clap_output_events*, const clap_event_header*) { return false; };
    }

    clap_host host {};
    const clap_plugin* plugin = nullptr;
    clap_event_param_value pending {};
    clap_input_events events {};
    clap_output_events sink {};
    std::uint32_t eventCount = 0;
};

} // namespace bench
