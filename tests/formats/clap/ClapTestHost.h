// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A small CLAP host of our own for the tests: it loads the built .clap as a host does (dlopen or
// LoadLibrary, clap_entry, the plug-in factory), offers the host extensions a test asks for (params with
// request_flush, timer-support), and hands the plug-in event lists and buffers. It links nothing
// of the plug-in; the ABI declarations are the plug-in's own header, which is what is under test.

#pragma once

#include "ClapAbi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace clap_test
{

// The binary's clap_entry, as the system's loader finds it (Windows: the build runs under Wine).
inline const void* loadEntry (const char* path)
{
#if defined(_WIN32)
    HMODULE library = LoadLibraryA (path);
    return library != nullptr ? reinterpret_cast<const void*> (GetProcAddress (library, "clap_entry")) : nullptr;
#else
    void* library = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    return library != nullptr ? dlsym (library, "clap_entry") : nullptr;
#endif
}

inline const clap_plugin_entry* entry()
{
    static const clap_plugin_entry* loaded = [] () -> const clap_plugin_entry* {
        auto* e = static_cast<const clap_plugin_entry*> (loadEntry (BREVANE_CLAP_BINARY));
        if (e == nullptr || ! e->init (BREVANE_CLAP_BINARY))
            return nullptr;
        return e; // stays loaded for the whole run: the framework's statics belong to it
    }();
    return loaded;
}

inline const clap_plugin_factory* factory()
{
    const auto* e = entry();
    return e != nullptr ? static_cast<const clap_plugin_factory*> (e->get_factory (clapPluginFactoryId)) : nullptr;
}

// Events as a host lays them out: one byte array, each event at its own offset.
class InputEvents
{
public:
    InputEvents()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events* l) {
            return static_cast<std::uint32_t> (static_cast<const InputEvents*> (l->ctx)->offsets.size());
        };
        list.get = [] (const clap_input_events* l, std::uint32_t i) -> const clap_event_header* {
            const auto& self = *static_cast<const InputEvents*> (l->ctx);
            return i < self.offsets.size()
                       ? reinterpret_cast<const clap_event_header*> (self.bytes.data() + self.offsets[i])
                       : nullptr;
        };
    }

    void add (const void* event, size_t size)
    {
        offsets.push_back (bytes.size());
        const auto* b = static_cast<const unsigned char*> (event);
        bytes.insert (bytes.end(), b, b + size);
        bytes.resize ((bytes.size() + 7u) & ~size_t { 7u }, 0); // keep the next event aligned
    }

    // An Amount value at `time` (or another parameter, space or type, for the hostile cases).
    void value (std::uint32_t time, double v, clap_id param = 0, std::uint16_t space = clapCoreEventSpaceId,
                std::uint16_t type = clapEventParamValue, std::uint32_t size = sizeof (clap_event_param_value))
    {
        clap_event_param_value e {};
        e.header = { size, time, space, type, 0 };
        e.param_id = param;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = v;
        add (&e, sizeof e);
    }

    void clear()
    {
        bytes.clear();
        offsets.clear();
    }

    clap_input_events list {};

private:
    std::vector<unsigned char> bytes;
    std::vector<size_t> offsets;
};

// What the plug-in sends: event type and, for values, the value.
struct OutputEvents
{
    struct Event
    {
        std::uint16_t type;
        double value;
    };

    OutputEvents()
    {
        list.ctx = this;
        list.try_push = [] (const clap_output_events* l, const clap_event_header* e) {
            auto& self = *static_cast<OutputEvents*> (l->ctx);
            double v = 0.0;
            if (e->type == clapEventParamValue)
                v = reinterpret_cast<const clap_event_param_value*> (e)->value;
            self.events.push_back ({ e->type, v });
            return true;
        };
    }

    clap_output_events list {};
    std::vector<Event> events;
};

// The host object, with the extensions a test switches on.
class Host
{
public:
    explicit Host (bool withExtensions = true) : extensions (withExtensions)
    {
        host.clap_version = clapVersion;
        host.clap_version.minor = 1; // as the 1.1 host these machines have
        host.clap_version.revision = 6;
        host.host_data = this;
        host.name = "brevane-tests";
        host.vendor = "Tessarine";
        host.url = "";
        host.version = "1";
        host.get_extension = [] (const clap_host* h, const char* id) -> const void* {
            auto& self = *static_cast<Host*> (h->host_data);
            if (! self.extensions)
                return nullptr;
            if (std::strcmp (id, clapExtParams) == 0)
                return &self.params;
            if (std::strcmp (id, clapExtTimerSupport) == 0)
                return &self.timers;
            return nullptr;
        };
        host.request_restart = host.request_process = host.request_callback = [] (const clap_host*) {};
        params.rescan = [] (const clap_host*, std::uint32_t) {};
        params.clear = [] (const clap_host*, clap_id, std::uint32_t) {};
        params.request_flush = [] (const clap_host* h) { ++static_cast<Host*> (h->host_data)->flushRequests; };
        timers.register_timer = [] (const clap_host* h, std::uint32_t, clap_id* id) {
            auto& self = *static_cast<Host*> (h->host_data);
            *id = 7;
            self.timerIds.push_back (7);
            return true;
        };
        timers.unregister_timer = [] (const clap_host* h, clap_id id) {
            auto& ids = static_cast<Host*> (h->host_data)->timerIds;
            for (auto it = ids.begin(); it != ids.end(); ++it)
                if (*it == id)
                {
                    ids.erase (it);
                    return true;
                }
            return false;
        };
    }

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    clap_host host {};
    clap_host_params params {};
    clap_host_timer_support timers {};
    bool extensions;
    int flushRequests = 0;
    std::vector<clap_id> timerIds;
};

// One instance, created and initialised; destroyed with the object.
class Instance
{
public:
    explicit Instance (Host& h)
    {
        const auto* f = factory();
        if (f == nullptr)
            return;
        plugin = f->create_plugin (f, &h.host, BREVANE_CLAP_ID);
        if (plugin != nullptr && ! plugin->init (plugin))
        {
            plugin->destroy (plugin);
            plugin = nullptr;
        }
    }

    ~Instance()
    {
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    template <typename Extension> const Extension* extension (const char* id) const
    {
        return static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    double value() const
    {
        double v = -1.0;
        const auto* params = extension<clap_plugin_params> (clapExtParams);
        EXPECT_TRUE (params->get_value (plugin, 0, &v));
        return v;
    }

    const clap_plugin* plugin = nullptr;
};

} // namespace clap_test
