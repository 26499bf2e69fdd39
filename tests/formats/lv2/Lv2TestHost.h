// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A small LV2 host on lilv for the tests: it reads the built bundle (and nothing installed, so an
// installed copy of the plug-in cannot stand in for the built one), finds ports by symbol as a
// host does, and hands the plug-in whatever features and options a test wants, none by default.

#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2_test
{

// The bundle under test, read once per process.
class World
{
public:
    static World& get()
    {
        static World world;
        return world;
    }

    const LilvPlugin* plugin() const { return plugin_; }
    LilvWorld* lilv() const { return world; }

    LilvNode* uri (const char* s) const { return lilv_new_uri (world, s); }

    // The port's index by its symbol; fails the test if there is none.
    std::uint32_t port (const char* symbol) const
    {
        LilvNode* sym = lilv_new_string (world, symbol);
        const LilvPort* p = plugin_ != nullptr ? lilv_plugin_get_port_by_symbol (plugin_, sym) : nullptr;
        lilv_node_free (sym);
        EXPECT_NE (p, nullptr) << "no port " << symbol;
        return p != nullptr ? lilv_port_get_index (plugin_, p) : 0;
    }

    ~World() { lilv_world_free (world); }

private:
    World() : world (lilv_world_new())
    {
        std::string bundleUri = "file://" + std::string (BREVANE_LV2_BUNDLE) + "/";
        LilvNode* bundle = lilv_new_uri (world, bundleUri.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        LilvNode* pluginUri = lilv_new_uri (world, BREVANE_LV2_URI);
        plugin_ = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri);
        lilv_node_free (pluginUri);
    }

    LilvWorld* world;
    const LilvPlugin* plugin_ = nullptr;
};

// The host's URID map (what lilv hosts hand over as urid:map).
class UridMap
{
public:
    UridMap()
    {
        feature.handle = this;
        feature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
    }

    LV2_URID map (const std::string& uri)
    {
        const auto [it, added] = ids.emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        return it->second;
    }

    LV2_URID_Map feature{};

private:
    std::map<std::string, LV2_URID> ids;
};

// What a test hands to instantiate: nothing, or urid:map and an options array built from
// (key, type, size, value bytes) entries, as odd as the test likes.
class Features
{
public:
    struct Option
    {
        std::string key, type;
        std::vector<unsigned char> bytes;
    };

    Features() = default;
    explicit Features (const std::vector<Option>& opts)
    {
        for (const auto& o : opts)
        {
            storage.push_back (o.bytes);
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (o.key),
                                 static_cast<std::uint32_t> (o.bytes.size()), urids.map (o.type),
                                 storage.back().data() });
        }
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        features = { { LV2_URID__map, &urids.feature }, { LV2_OPTIONS__options, options.data() } };
        for (auto& f : features)
            pointers.push_back (&f);
    }

    Features (const Features&) = delete;
    Features& operator= (const Features&) = delete;

    const LV2_Feature* const* get()
    {
        if (pointers.empty() || pointers.back() != nullptr)
            pointers.push_back (nullptr);
        return pointers.data();
    }

private:
    UridMap urids;
    std::vector<std::vector<unsigned char>> storage; // an element's bytes stay put when it moves
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> pointers;
};

// One instance of the plug-in; owns nothing of the port buffers.
class Instance
{
public:
    // Null when the plug-in refuses (a test expects that for an unusable rate).
    static std::unique_ptr<Instance> create (double rate, const LV2_Feature* const* features = nullptr)
    {
        static const LV2_Feature* const none[] = { nullptr };
        const LilvPlugin* plugin = World::get().plugin();
        if (plugin == nullptr)
            return nullptr;
        LilvInstance* inst = lilv_plugin_instantiate (plugin, rate, features != nullptr ? features : none);
        if (inst == nullptr)
            return nullptr;
        return std::unique_ptr<Instance> (new Instance (inst));
    }

    ~Instance()
    {
        if (active)
            lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    void connect (std::uint32_t port, const void* data)
    {
        lilv_instance_connect_port (instance, port, const_cast<void*> (data));
    }
    void activate()
    {
        lilv_instance_activate (instance);
        active = true;
    }
    void deactivate()
    {
        lilv_instance_deactivate (instance);
        active = false;
    }
    void run (std::uint32_t frames) { lilv_instance_run (instance, frames); }

private:
    explicit Instance (LilvInstance* i) : instance (i) {}

    LilvInstance* instance;
    bool active = false;
};

// The port numbers, looked up by symbol once.
struct Ports
{
    std::uint32_t inL, inR, outL, outR, amount;

    static const Ports& get()
    {
        static const Ports ports{ World::get().port ("audio_in_1"), World::get().port ("audio_in_2"),
                                  World::get().port ("audio_out_1"), World::get().port ("audio_out_2"),
                                  World::get().port ("amount") };
        return ports;
    }
};

} // namespace lv2_test
