// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built LV2 plug-in as LV2 hosts load it, through lilv: what its description tells a host,
// and that its output is the engine's, bit for bit, however the host drives it: Amount moving on
// the control port (out of range and NaN too), a mono source on both inputs, in-place and crossed
// buffers, unconnected ports, no options or odd ones. Any block length and rate, non-finite input
// and many instances at once are the careless-host scenarios (tests/formats/test_careless_hosts.cpp).

#include "formats/lv2/Lv2Session.h"
#include "formats/lv2/Lv2TestHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using lv2_test::Features;
using lv2_test::Instance;
using lv2_test::Session;
using lv2_test::Wiring;
using lv2_test::World;

namespace
{
std::string nodeString (const LilvNode* n) { return n != nullptr ? lilv_node_as_string (n) : ""; }

std::vector<std::string> uris (const LilvNodes* nodes)
{
    std::vector<std::string> result;
    LILV_FOREACH (nodes, i, nodes)
    result.push_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
    return result;
}

std::vector<unsigned char> bytesOf (const void* p, size_t n)
{
    const auto* b = static_cast<const unsigned char*> (p);
    return { b, b + n };
}
} // namespace

// What a host reads before it instantiates: name, maker, the ports it must connect, Amount's range
// and default, and that it may run the plug-in on a real-time thread without offering anything.
TEST (Lv2Plugin, DescribesItselfToHosts)
{
    auto& w = World::get();
    const LilvPlugin* plugin = w.plugin();
    ASSERT_NE (plugin, nullptr) << "no plug-in " << BREVANE_LV2_URI << " in " << BREVANE_LV2_BUNDLE;

    LilvNode* name = lilv_plugin_get_name (plugin);
    EXPECT_EQ (nodeString (name), "Brevane");
    lilv_node_free (name);
    LilvNode* author = lilv_plugin_get_author_name (plugin);
    EXPECT_EQ (nodeString (author), "Tessarine");
    lilv_node_free (author);
    LilvNode* type = w.uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    LilvNode* spatial = w.uri (LV2_CORE__SpatialPlugin);
    EXPECT_TRUE (lilv_world_ask (w.lilv(), lilv_plugin_get_uri (plugin), type, spatial)) << "not a spatial plug-in";
    lilv_node_free (type);
    lilv_node_free (spatial);

    LilvNodes* required = lilv_plugin_get_required_features (plugin);
    EXPECT_TRUE (uris (required).empty()) << testing::PrintToString (uris (required));
    lilv_nodes_free (required);
    LilvNodes* optional = lilv_plugin_get_optional_features (plugin);
    EXPECT_THAT (uris (optional), testing::Contains (std::string (LV2_CORE__hardRTCapable)));
    lilv_nodes_free (optional);

    EXPECT_EQ (lilv_plugin_get_num_ports (plugin), 5u);
    LilvNode* audio = w.uri (LV2_CORE__AudioPort);
    LilvNode* control = w.uri (LV2_CORE__ControlPort);
    LilvNode* input = w.uri (LV2_CORE__InputPort);
    LilvNode* output = w.uri (LV2_CORE__OutputPort);
    LilvNode* designation = w.uri (LV2_CORE__designation);
    struct Expected
    {
        const char* symbol;
        const LilvNode* kind;
        const LilvNode* direction;
        const char* designation;
    };
    const Expected expected[] = { { "audio_in_1", audio, input, LV2_PORT_GROUPS__left },
                                  { "audio_in_2", audio, input, LV2_PORT_GROUPS__right },
                                  { "audio_out_1", audio, output, LV2_PORT_GROUPS__left },
                                  { "audio_out_2", audio, output, LV2_PORT_GROUPS__right },
                                  { "amount", control, input, nullptr } };
    for (const auto& e : expected)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, w.port (e.symbol));
        ASSERT_NE (port, nullptr) << e.symbol;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, e.kind)) << e.symbol;
        EXPECT_TRUE (lilv_port_is_a (plugin, port, e.direction)) << e.symbol;
        LilvNode* d = lilv_port_get (plugin, port, designation);
        EXPECT_EQ (nodeString (d), e.designation != nullptr ? e.designation : "") << e.symbol;
        lilv_node_free (d);
    }

    const LilvPort* amount = lilv_plugin_get_port_by_index (plugin, w.port ("amount"));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range (plugin, amount, &def, &min, &max);
    ASSERT_TRUE (def != nullptr && min != nullptr && max != nullptr);
    EXPECT_EQ (lilv_node_as_float (def), 0.0f);
    EXPECT_EQ (lilv_node_as_float (min), 0.0f);
    EXPECT_EQ (lilv_node_as_float (max), 1.0f);
    lilv_node_free (def);
    lilv_node_free (min);
    lilv_node_free (max);
    LilvNode* portName = lilv_port_get_name (plugin, amount);
    EXPECT_EQ (nodeString (portName), "Amount");
    lilv_node_free (portName);

    // Hosts that show scale points label the middle as the other formats show it.
    LilvScalePoints* points = lilv_port_get_scale_points (plugin, amount);
    std::string middle;
    LILV_FOREACH (scale_points, i, points)
    {
        const LilvScalePoint* p = lilv_scale_points_get (points, i);
        if (lilv_node_as_float (lilv_scale_point_get_value (p)) == 0.5f)
            middle = nodeString (lilv_scale_point_get_label (p));
    }
    lilv_scale_points_free (points);
    EXPECT_EQ (middle, "50.00 %");

    for (auto* n : { audio, control, input, output, designation })
        lilv_node_free (n);

    // One editor, an X11 UI in a binary of its own beside the plug-in's.
    LilvUIs* editors = lilv_plugin_get_uis (plugin);
    ASSERT_EQ (lilv_uis_size (editors), 1u);
    const LilvUI* editor = lilv_uis_get (editors, lilv_uis_begin (editors));
    LilvNode* x11 = w.uri (LV2_UI__X11UI);
    EXPECT_TRUE (lilv_ui_is_a (editor, x11));
    lilv_node_free (x11);
    const std::string editorBinary = nodeString (lilv_ui_get_binary_uri (editor));
    const std::string pluginBinary = nodeString (lilv_plugin_get_library_uri (plugin));
    EXPECT_NE (editorBinary, pluginBinary);
    char* path = lilv_file_uri_parse (editorBinary.c_str(), nullptr);
    ASSERT_NE (path, nullptr);
    EXPECT_TRUE (std::ifstream (path).good()) << path;
    lilv_free (path);
    lilv_uis_free (editors);
}

// What the Turtle promises beyond the basics. No main audio port is connectionOptional: a host
// built on the framework's current LV2 host takes a port group whose ports are all optional for an
// optional bus, off by default, and runs the plug-in with no audio at all (the plug-in still copes
// with an unconnected port, see UnconnectedPortsAreSilenceOrSkipped). Then what a linter asks:
// a comment on the plug-in and every port, no deprecated ui:resize among the editor's features,
// and a release version (even minor and micro numbers) in both the manifest and the description.
TEST (Lv2Plugin, TurtleRequiresTheMainAudioPortsAndDescribesThem)
{
    auto& w = World::get();
    const LilvPlugin* plugin = w.plugin();
    ASSERT_NE (plugin, nullptr);

    LilvNode* audio = w.uri (LV2_CORE__AudioPort);
    LilvNode* optional = w.uri (LV2_CORE__connectionOptional);
    LilvNode* comment = w.uri ("http://www.w3.org/2000/01/rdf-schema#comment");
    int audioPorts = 0;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const std::string symbol = nodeString (lilv_port_get_symbol (plugin, port));
        if (lilv_port_is_a (plugin, port, audio))
        {
            ++audioPorts;
            EXPECT_FALSE (lilv_port_has_property (plugin, port, optional)) << symbol << " is connectionOptional";
        }
        LilvNodes* portComments = lilv_port_get_value (plugin, port, comment);
        EXPECT_EQ (lilv_nodes_size (portComments), 1u) << symbol;
        lilv_nodes_free (portComments);
    }
    EXPECT_EQ (audioPorts, 4);
    LilvNodes* pluginComments = lilv_plugin_get_value (plugin, comment);
    EXPECT_EQ (lilv_nodes_size (pluginComments), 1u);
    lilv_nodes_free (pluginComments);

    // The editor's features, from its own file.
    LilvUIs* editors = lilv_plugin_get_uis (plugin);
    ASSERT_EQ (lilv_uis_size (editors), 1u);
    const LilvNode* editor = lilv_ui_get_uri (lilv_uis_get (editors, lilv_uis_begin (editors)));
    EXPECT_GE (lilv_world_load_resource (w.lilv(), editor), 0);
    LilvNode* optionalFeature = w.uri (LV2_CORE__optionalFeature);
    LilvNodes* editorFeatures = lilv_world_find_nodes (w.lilv(), editor, optionalFeature, nullptr);
    std::vector<std::string> features;
    LILV_FOREACH (nodes, i, editorFeatures)
    features.push_back (nodeString (lilv_nodes_get (editorFeatures, i)));
    lilv_nodes_free (editorFeatures);
    EXPECT_THAT (features, testing::Contains (std::string (LV2_UI__touch)));
    EXPECT_THAT (features, testing::Not (testing::Contains (std::string (LV2_UI__resize))));
    lilv_uis_free (editors);

    // lilv merges the manifest and the description: each version number once means both agree.
    for (const char* property : { LV2_CORE__minorVersion, LV2_CORE__microVersion })
    {
        LilvNode* key = w.uri (property);
        LilvNodes* values = lilv_plugin_get_value (plugin, key);
        ASSERT_EQ (lilv_nodes_size (values), 1u) << property;
        const LilvNode* v = lilv_nodes_get_first (values);
        ASSERT_TRUE (lilv_node_is_int (v)) << property;
        EXPECT_EQ (lilv_node_as_int (v) % 2, 0) << property << " odd: a development version";
        lilv_nodes_free (values);
        lilv_node_free (key);
    }

    for (auto* n : { audio, optional, comment, optionalFeature })
        lilv_node_free (n);
}

// Amount moves between blocks (out of range and NaN included, pulled into 0..1 as the processor
// does), a value set before the first block is reached by a ramp from 0, and blocks have many
// lengths: the output is the engine's, for two different channels and for one source on both
// inputs, in separate and in shared buffers.
TEST (Lv2Plugin, PlaysLikeTheEngineWhateverTheBuffers)
{
    const Wiring wirings[] = {
        { "separate buffers", false, false, false, {} },
        { "mono source on both inputs", true, false, false, {} },
        { "in place", false, true, false, {} },
        { "mono source, in place", true, true, false, {} },
        { "outputs on the other input's buffer", false, false, true, {} },
    };
    const float amounts[] = { 0.7f, 0.7f,  0.0f,
                              1.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(),
                              0.5f, -3.0f, std::numeric_limits<float>::infinity(),
                              0.9f, 2.0f,  0.123456f };
    const int lengths[] = { 256, 1, 512, 2, 3, 0, 4096, 17, 8192, 64, 1000, 255 };
    for (const auto& wiring : wirings)
    {
        Session host (48000.0, 11u);
        ASSERT_TRUE (host.ok());
        for (size_t b = 0; b < std::size (amounts); ++b)
        {
            host.setAmount (amounts[b]);
            ASSERT_TRUE (host.play (lengths[b], wiring)) << "block " << b << ", Amount " << amounts[b];
        }
    }
}

// A host may leave any port unconnected: an input then reads as silence, an output is not
// written, and whatever is connected still plays the engine's output. Amount keeps the value the
// control port had when the host disconnected it.
TEST (Lv2Plugin, UnconnectedPortsAreSilenceOrSkipped)
{
    const Wiring wirings[] = {
        { "in_1 unconnected", false, false, false, { true, false, false, false } },
        { "in_2 unconnected", false, false, false, { false, true, false, false } },
        { "out_1 unconnected", false, false, false, { false, false, true, false } },
        { "out_2 unconnected", false, false, false, { false, false, false, true } },
        { "both inputs unconnected", false, false, false, { true, true, false, false } },
        { "in_1 and out_2 unconnected", false, false, false, { true, false, false, true } },
        { "nothing connected", false, false, false, { true, true, true, true } },
    };
    for (const auto& wiring : wirings)
    {
        Session host (44100.0, 5u);
        ASSERT_TRUE (host.ok());
        host.setAmount (0.8f);
        // Longer and shorter than the stand-in buffers the plug-in uses for unconnected ports.
        for (int n : { 512, 8192, 1, 3000, 1025, 0, 64 })
            ASSERT_TRUE (host.play (n, wiring)) << n;
        ASSERT_TRUE (host.play (256)) << wiring.name << ", then everything connected";
    }

    Session host (48000.0, 6u);
    ASSERT_TRUE (host.ok());
    host.setAmount (0.6f);
    ASSERT_TRUE (host.play (300));
    host.disconnectAmount();
    host.control = 0.1f; // no longer read
    for (int n : { 3000, 512 })
        ASSERT_TRUE (host.play (n)) << "Amount unconnected";
}

// Nothing is required: no features at all, or the block-length options in any of the shapes hosts
// send (4-byte and 8-byte atom:Int, atom:Long, a size no integer has): each instance plays the
// engine's output, also with blocks longer than announced and through the stand-in buffers that
// the options size.
TEST (Lv2Plugin, InstantiatesWithAnyOrNoOptions)
{
    const std::int32_t small = 64;
    const std::int64_t wide = 128;
    const std::int64_t huge = std::int64_t{ 1 } << 40;
    const std::int16_t odd = 512;
    struct Case
    {
        const char* name;
        std::vector<Features::Option> options;
        bool noFeatures;
    };
    const Case cases[] = {
        { "no features", {}, true },
        { "an empty options array", {}, false },
        { "4-byte atom:Int", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf (&small, 4) } }, false },
        { "8-byte atom:Int",
          { { LV2_BUF_SIZE__minBlockLength, LV2_ATOM__Int, bytesOf (&wide, 8) },
            { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf (&wide, 8) },
            { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, bytesOf (&wide, 8) } },
          false },
        { "atom:Long, 2^40", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, bytesOf (&huge, 8) } }, false },
        { "2-byte value", { { LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, bytesOf (&odd, 2) } }, false },
        { "a float", { { LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, bytesOf (&small, 4) } }, false },
    };
    for (const auto& c : cases)
    {
        Features features (c.options);
        Session host (48000.0, 9u, c.noFeatures ? nullptr : features.get());
        ASSERT_TRUE (host.ok()) << c.name;
        host.setAmount (0.5f);
        const Wiring leftUnconnected{ "in_1 unconnected", false, false, false, { true, false, false, false } };
        for (int n : { 64, 4096, 129, 1 })
        {
            ASSERT_TRUE (host.play (n)) << c.name;
            ASSERT_TRUE (host.play (n, leftUnconnected)) << c.name;
        }
    }
}

// No rate, or one above the engine's full-delay limit (12.288 MHz, 32 x 384 kHz): no instance.
// Any rate up to that limit, from 1 Hz on, makes one.
TEST (Lv2Plugin, RefusesUnusableRates)
{
    constexpr double engineLimit = 12288000.0;
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                         std::nextafter (engineLimit, 1.0e30) })
        EXPECT_EQ (Instance::create (rate), nullptr) << rate;
    for (double rate : { 1.0, 1.6e6, 2.0e6, 6.144e6, engineLimit })
        EXPECT_NE (Instance::create (rate), nullptr) << rate;
}
