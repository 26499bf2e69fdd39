// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A minimal LV2 host on lilv for the benchmark: instantiates a plug-in by URI, connects every
// port (audio to the caller's buffers, controls to their defaults, atom inputs to an empty
// sequence, atom outputs to a buffer that is reset before each run), and runs blocks.

#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bench
{

// Gives plug-ins integer ids for URIs, loads LV2 descriptions through lilv, and runs one plug-in
// with every port connected. Lv2World owns the lilv world and one UridMap that all its instances
// share, so a world has to outlive every instance made from it. Lv2Instance::create looks the URI
// up in the world. The constructor then passes the map, unmap, options and bounded-block features
// to instantiation, sorts the ports by class, connects each one and activates last. Control values
// live in a vector the plug-in reads in place, so setControl or a pointer from control changes
// them between runs; the destructor deactivates before it frees.
class UridMap
{
public:
    UridMap()
    {
        // Both features carry this object's address as their handle, so the map has to stay where
        // it was built; as a member of the non-copyable Lv2World, it does.
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); };
        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); };
    }

    // Ids start at 1 and are positions in uris counted from one: the first new URI gets 1 and the
    // second gets 2, so unmap(2) reads uris[1]. A URI seen before gets back its first id.
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        if (found != ids.end())
            return found->second;
        uris.emplace_back (uri);
        const auto id = static_cast<LV2_URID> (uris.size());
        ids.emplace (uri, id);
        return id;
    }

    // Zero, and any id above the count handed out so far, give null.
    const char* unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

class Lv2World
{
public:
    // Loads every installed bundle (LV2_PATH or the system paths) plus `extraBundle`, if given;
    // or `extraBundle` alone (for a plug-in whose URI an installed or built bundle also has).
    explicit Lv2World (const std::string& extraBundle, bool loadInstalled = true)
    {
        world = lilv_world_new();
        if (loadInstalled)
            lilv_world_load_all (world);
        if (! extraBundle.empty())
        {
            std::string uri = "file://" + extraBundle;
            if (uri.back() != '/')
                uri += '/';
            LilvNode* bundle = lilv_new_uri (world, uri.c_str());
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);
        }
        // Taken after all loading, so the collection includes the extra bundle; the world owns it,
        // and it goes when the world is freed.
        plugins = lilv_world_get_all_plugins (world);
    }

    ~Lv2World() { lilv_world_free (world); }

    Lv2World (const Lv2World&) = delete;
    Lv2World& operator= (const Lv2World&) = delete;

    // Null when no loaded bundle describes a plug-in with this URI.
    const LilvPlugin* find (const std::string& uri) const
    {
        LilvNode* node = lilv_new_uri (world, uri.c_str());
        const LilvPlugin* plugin = lilv_plugins_get_by_uri (plugins, node);
        lilv_node_free (node);
        return plugin;
    }

    LilvWorld* world = nullptr;
    const LilvPlugins* plugins = nullptr;
    UridMap urids;
};

class Lv2Instance
{
public:
    // Returns null when the plug-in is missing or refuses to instantiate.
    static std::unique_ptr<Lv2Instance> create (Lv2World& w, const std::string& uri, double rate, int maxBlock)
    {
        const LilvPlugin* plugin = w.find (uri);
        if (plugin == nullptr)
            return nullptr;
        // The constructor leaves instance null when instantiation fails; returning null here
        // destroys the object, and its destructor then skips deactivation.
        std::unique_ptr<Lv2Instance> p (new Lv2Instance (w, plugin, rate, maxBlock));
        if (p->instance == nullptr)
            return nullptr;
        return p;
    }

    ~Lv2Instance()
    {
        if (instance != nullptr)
        {
            // Pairs with the activation at the end of the constructor; freeing comes after it.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    Lv2Instance (const Lv2Instance&) = delete;
    Lv2Instance& operator= (const Lv2Instance&) = delete;

    int numAudioInputs() const { return static_cast<int> (audioIns.size()); }
    int numAudioOutputs() const { return static_cast<int> (audioOuts.size()); }
    std::string name() const
    {
        LilvNode* n = lilv_plugin_get_name (plugin);
        std::string s = n != nullptr ? lilv_node_as_string (n) : "?";
        lilv_node_free (n);
        return s;
    }

    // Sets a control input port by symbol; returns false if there is none.
    bool setControl (const std::string& symbol, float value)
    {
        const auto found = controlBySymbol.find (symbol);
        if (found == controlBySymbol.end())
            return false;
        controls[found->second] = value;
        return true;
    }

    // The memory a control input port reads, as a host holds it (null if there is none): a host
    // writes a new value there between blocks, with no look-up.
    float* control (const std::string& symbol)
    {
        const auto found = controlBySymbol.find (symbol);
        return found == controlBySymbol.end() ? nullptr : &controls[found->second];
    }

    // The audio ports read and write the given buffers; inputs beyond the first two repeat the last.
    void run (const float* inL, const float* inR, float* outL, float* outR, int numSamples)
    {
        const float* ins[] = { inL, inR };
        for (size_t i = 0; i < audioIns.size(); ++i)
            lilv_instance_connect_port (instance, audioIns[i], const_cast<float*> (ins[i < 2 ? i : 1]));
        float* outs[] = { outL, outR };
        for (size_t i = 0; i < audioOuts.size(); ++i)
            lilv_instance_connect_port (instance, audioOuts[i], i < 2 ? outs[i] : spareOut.data());

        for (auto& buffer : atomOuts)
        {
            auto* seq = reinterpret_cast<LV2_Atom*> (buffer.data());
            // Before each run, an atom output is offered as a Chunk of its whole capacity minus
            // the header. With 2048 words that is 16384 - 8 = 16376 bytes.
            seq->size = static_cast<uint32_t> (buffer.size() * sizeof (buffer[0]) - sizeof (LV2_Atom));
            seq->type = chunkUrid;
        }
        lilv_instance_run (instance, static_cast<uint32_t> (numSamples));
    }

private:
    Lv2Instance (Lv2World& w, const LilvPlugin* p, double rate, int maxBlock) : world (w), plugin (p)
    {
        auto& u = w.urids;
        // Mapped through the world's shared map, so these ids match the ones the plug-in gets for
        // the same URIs.
        sequenceUrid = u.map (LV2_ATOM__Sequence);
        chunkUrid = u.map (LV2_ATOM__Chunk);

        // The options point at these members, so they must keep their addresses while the instance
        // lives; the object lives on the heap and cannot be copied.
        minBlock = 1;
        maxBlockLength = maxBlock;
        nominalBlock = maxBlock;
        sampleRateOption = static_cast<float> (rate);
        const LV2_URID intType = u.map (LV2_ATOM__Int), floatType = u.map (LV2_ATOM__Float);
        // The entry with key 0 and a null value ends the options list.
        options = {
            { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
            { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength },
            { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &nominalBlock },
            { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateOption },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };

        features = {
            { LV2_URID__map, &u.mapFeature },
            { LV2_URID__unmap, &u.unmapFeature },
            { LV2_OPTIONS__options, options.data() },
            { LV2_BUF_SIZE__boundedBlockLength, nullptr },
        };
        for (auto& f : features)
            featurePointers.push_back (&f);
        // The null pointer ends the feature list that instantiation reads.
        featurePointers.push_back (nullptr);

        instance = lilv_plugin_instantiate (plugin, rate, featurePointers.data());
        if (instance == nullptr)
            return;

        LilvNode* audioClass = lilv_new_uri (w.world, LV2_CORE__AudioPort);
        LilvNode* controlClass = lilv_new_uri (w.world, LV2_CORE__ControlPort);
        LilvNode* atomClass = lilv_new_uri (w.world, LV2_ATOM__AtomPort);
        LilvNode* cvClass = lilv_new_uri (w.world, LV2_CORE__CVPort);
        LilvNode* inputClass = lilv_new_uri (w.world, LV2_CORE__InputPort);

        const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
        // Sized to the number of ports, so a control's slot has the port's index. It is sized
        // before any port is connected because each control port gets &controls[i], and the vector
        // must never reallocate after that.
        controls.assign (numPorts, 0.0f);
        spareOut.assign (static_cast<size_t> (maxBlock), 0.0f);
        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
            // Every port that is not an input is treated as an output.
            const bool isInput = lilv_port_is_a (plugin, port, inputClass);
            if (lilv_port_is_a (plugin, port, audioClass))
            {
                (isInput ? audioIns : audioOuts).push_back (i);
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
                lilv_port_get_range (plugin, port, &def, &min, &max);
                // A control starts at its default, else at its minimum, else at 0.
                float value = 0.0f;
                if (def != nullptr)
                    value = lilv_node_as_float (def);
                else if (min != nullptr)
                    value = lilv_node_as_float (min);
                controls[i] = value;
                lilv_node_free (def);
                lilv_node_free (min);
                lilv_node_free (max);
                // Maps the symbol to the port index, which is how setControl and control find the
                // value.
                controlBySymbol[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = i;
                lilv_instance_connect_port (instance, i, &controls[i]);
            }
            else if (lilv_port_is_a (plugin, port, atomClass))
            {
                auto& list = isInput ? atomIns : atomOuts;
                // A buffer of uint64_t words gives 8-byte alignment: 16384 / 8 = 2048 words.
                list.emplace_back (atomCapacity / sizeof (uint64_t), 0);
                if (isInput)
                    makeEmptySequence (list.back());
                lilv_instance_connect_port (instance, i, list.back().data());
            }
            else if (lilv_port_is_a (plugin, port, cvClass))
            {
                // CV ports get maxBlock zeroed floats of their own.
                cvBuffers.emplace_back (static_cast<size_t> (maxBlock), 0.0f);
                lilv_instance_connect_port (instance, i, cvBuffers.back().data());
            }
            else
            {
                // A port of any other class still gets zeroed memory: maxBlock * 4 words of 64
                // bits.
                otherBuffers.emplace_back (static_cast<size_t> (maxBlock) * 4, 0);
                lilv_instance_connect_port (instance, i, otherBuffers.back().data());
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (controlClass);
        lilv_node_free (atomClass);
        lilv_node_free (cvClass);
        lilv_node_free (inputClass);

        // Runs only after every port has its buffer.
        lilv_instance_activate (instance);
    }

    void makeEmptySequence (std::vector<uint64_t>& buffer)
    {
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*> (buffer.data());
        seq->atom.type = sequenceUrid;
        // An empty sequence's size counts only its body header (unit and pad) and no events.
        seq->atom.size = sizeof (LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
    }

    static constexpr size_t atomCapacity = 16384;

    Lv2World& world;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;

    // Overwritten by the constructor before the options are handed to the plug-in.
    int32_t minBlock = 1, maxBlockLength = 512, nominalBlock = 512;
    float sampleRateOption = 48000.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featurePointers;

    std::vector<uint32_t> audioIns, audioOuts;
    std::vector<float> controls;
    std::map<std::string, uint32_t> controlBySymbol;
    std::vector<std::vector<uint64_t>> atomIns, atomOuts;
    std::vector<std::vector<float>> cvBuffers;
    std::vector<std::vector<uint64_t>> otherBuffers;
    std::vector<float> spareOut;

    LV2_URID sequenceUrid = 0, chunkUrid = 0;
};

} // namespace bench
