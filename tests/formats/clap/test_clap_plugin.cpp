// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The built CLAP plug-in as a CLAP host loads it: what it tells the host, that its output is the
// engine's bit for bit (through the reference model) with Amount moving at any sample offset,
// its state, and what careless hosts do to it.

#include "formats/clap/ClapSession.h"
#include "support/HostScenarios.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using clap_test::Change;
using clap_test::Host;
using clap_test::Instance;
using clap_test::Session;
using clap_test::Wiring;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A host's view of a stream: reads in pieces of `piece` bytes, or fails at once.
struct ReadStream
{
    std::vector<unsigned char> bytes;
    std::uint64_t piece = 1024;
    bool fail = false;
    size_t at = 0;
    clap_istream stream { this, [] (const clap_istream* s, void* buffer, std::uint64_t size) -> std::int64_t {
                             auto& self = *static_cast<ReadStream*> (s->ctx);
                             if (self.fail)
                                 return -1;
                             const auto n = std::min<std::uint64_t> ({ size, self.piece, self.bytes.size() - self.at });
                             if (n > 0) // an empty stream's data() may be null
                                 std::memcpy (buffer, self.bytes.data() + self.at, n);
                             self.at += n;
                             return static_cast<std::int64_t> (n);
                         } };
};

struct WriteStream
{
    std::vector<unsigned char> bytes;
    std::uint64_t piece = 1024;
    bool fail = false;
    clap_ostream stream { this, [] (const clap_ostream* s, const void* buffer, std::uint64_t size) -> std::int64_t {
                             auto& self = *static_cast<WriteStream*> (s->ctx);
                             if (self.fail)
                                 return -1;
                             const auto n = std::min (size, self.piece);
                             const auto* b = static_cast<const unsigned char*> (buffer);
                             self.bytes.insert (self.bytes.end(), b, b + n);
                             return static_cast<std::int64_t> (n);
                         } };
};

std::vector<unsigned char> bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, 4);
    return { static_cast<unsigned char> (b), static_cast<unsigned char> (b >> 8), static_cast<unsigned char> (b >> 16),
             static_cast<unsigned char> (b >> 24) };
}
} // namespace

// The factory, the descriptor, the parameter, the ports and the numbers a host asks for first.
TEST (ClapPlugin, DescribesItselfToHosts)
{
    const auto* f = clap_test::factory();
    ASSERT_NE (f, nullptr) << "no factory in " << BREVANE_CLAP_BINARY;
    ASSERT_EQ (f->get_plugin_count (f), 1u);
    EXPECT_EQ (f->get_plugin_descriptor (f, 1), nullptr);
    const auto* d = f->get_plugin_descriptor (f, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, BREVANE_CLAP_ID);
    EXPECT_STREQ (d->name, "Brevane");
    EXPECT_STREQ (d->vendor, "Tessarine");
    std::vector<std::string> features;
    for (auto f2 = d->features; *f2 != nullptr; ++f2)
        features.emplace_back (*f2);
    EXPECT_THAT (features, testing::Contains ("audio-effect"));
    EXPECT_THAT (features, testing::Contains ("stereo"));

    Host host;
    Instance one (host);
    ASSERT_NE (one.plugin, nullptr);
    EXPECT_EQ (f->create_plugin (f, &host.host, "com.example.other"), nullptr);

    const auto* params = one.extension<clap_plugin_params> (clapExtParams);
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->count (one.plugin), 1u);
    clap_param_info info {};
    ASSERT_TRUE (params->get_info (one.plugin, 0, &info));
    EXPECT_FALSE (params->get_info (one.plugin, 1, &info));
    EXPECT_STREQ (info.name, "Amount");
    EXPECT_EQ (info.min_value, 0.0);
    EXPECT_EQ (info.max_value, 1.0);
    EXPECT_EQ (info.default_value, 0.0);
    EXPECT_TRUE (info.flags & clapParamIsAutomatable);
    EXPECT_FALSE (info.flags & clapParamIsStepped);
    EXPECT_EQ (one.value(), 0.0);

    // The text of the other formats, both ways.
    struct Text
    {
        double value;
        const char* text;
    };
    for (const auto& t : { Text { 0.5, "50.00 %" }, Text { 0.00125, "0.13 %" }, Text { 1.0, "100.00 %" },
                           Text { 0.0, "0.00 %" } })
    {
        char buffer[64];
        ASSERT_TRUE (params->value_to_text (one.plugin, 0, t.value, buffer, sizeof buffer));
        EXPECT_STREQ (buffer, t.text);
    }
    for (double odd : { notANumber, inf, 1e300, -1e300 })
    {
        char buffer[64] = "unchanged";
        ASSERT_TRUE (params->value_to_text (one.plugin, 0, odd, buffer, sizeof buffer)) << odd;
        EXPECT_STRNE (buffer, "unchanged") << odd;
    }
    char tiny[4];
    ASSERT_TRUE (params->value_to_text (one.plugin, 0, 0.5, tiny, sizeof tiny));
    EXPECT_STREQ (tiny, "50.");
    struct Parse
    {
        const char* text;
        double value;
    };
    for (const auto& p : { Parse { "25 %", 0.25f }, Parse { "  50", 0.5 }, Parse { "nonsense", 0.0 },
                           Parse { "250", 1.0 }, Parse { "-5", 0.0 }, Parse { "1e999999999999", 1.0 } })
    {
        double v = -1.0;
        ASSERT_TRUE (params->text_to_value (one.plugin, 0, p.text, &v)) << p.text;
        EXPECT_EQ (v, p.value) << p.text;
    }

    const auto* ports = one.extension<clap_plugin_audio_ports> (clapExtAudioPorts);
    ASSERT_NE (ports, nullptr);
    for (bool input : { true, false })
    {
        ASSERT_EQ (ports->count (one.plugin, input), 1u);
        clap_audio_port_info port {};
        ASSERT_TRUE (ports->get (one.plugin, 0, input, &port));
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_STREQ (port.port_type, clapPortStereo);
        EXPECT_TRUE (port.flags & clapAudioPortIsMain);
    }
    // Mono in, stereo out, on request while inactive.
    const auto* configs = one.extension<clap_plugin_audio_ports_config> (clapExtAudioPortsConfig);
    ASSERT_NE (configs, nullptr);
    ASSERT_EQ (configs->count (one.plugin), 2u);
    clap_audio_ports_config mono {};
    ASSERT_TRUE (configs->get (one.plugin, 1, &mono));
    EXPECT_EQ (mono.main_input_channel_count, 1u);
    EXPECT_EQ (mono.main_output_channel_count, 2u);
    ASSERT_TRUE (configs->select (one.plugin, mono.id));
    clap_audio_port_info in {};
    ASSERT_TRUE (ports->get (one.plugin, 0, true, &in));
    EXPECT_EQ (in.channel_count, 1u);
    EXPECT_FALSE (configs->select (one.plugin, 99));
    ASSERT_TRUE (one.plugin->activate (one.plugin, 48000.0, 1, 512));
    EXPECT_FALSE (configs->select (one.plugin, 0)) << "changed while active";
    one.plugin->deactivate (one.plugin);

    const auto* latency = one.extension<clap_plugin_latency> (clapExtLatency);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (one.plugin), 0u);
    EXPECT_NE (one.extension<clap_plugin_tail> (clapExtTail), nullptr);
    EXPECT_EQ (one.plugin->get_extension (one.plugin, "clap.no-such-extension"), nullptr);
}

// Rates 44.1 and 48 kHz, Amount 0 to 1, stereo and mono input, separate and shared buffers, blocks
// of many lengths: the engine's output, bit for bit.
TEST (ClapPlugin, PlaysLikeTheEngine)
{
    const Wiring wirings[] = { { "stereo", false, false },
                               { "mono input", true, false },
                               { "stereo in place", false, true },
                               { "mono input in place", true, true } };
    const double amounts[] = { 0.0, 0.25, 0.5, 0.75, 1.0, 0.123456789 };
    const int lengths[] = { 512, 1, 2, 3, 1000, 8192, 17, 0, 64 };
    for (double rate : { 44100.0, 48000.0 })
        for (const auto& wiring : wirings)
        {
            Session host (rate, 3u);
            ASSERT_TRUE (host.ok());
            int b = 0;
            for (double amount : amounts)
            {
                host.pending.push_back ({ 0, amount });
                for (int n : lengths)
                    ASSERT_TRUE (host.play (n, wiring)) << rate << " Hz, Amount " << amount << ", block " << b++;
            }
        }
}

// Parameter events take effect at their sample offset: in the middle of a block, several in one
// block, two at one offset (the later counts), out of order or past the block's end (where the
// block has got to), at the last frame.
TEST (ClapPlugin, EventsTakeEffectAtTheirOffset)
{
    struct Case
    {
        const char* name;
        int frames;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        { "middle", 512, { { 256, 1.0 } } },
        { "several", 1024, { { 0, 0.2 }, { 100, 0.9 }, { 101, 0.3 }, { 700, 0.6 } } },
        { "same offset", 512, { { 128, 0.1 }, { 128, 0.8 } } },
        { "out of order", 512, { { 300, 0.4 }, { 100, 0.7 } } },
        { "past the end", 256, { { 5000, 0.5 } } },
        { "last frame", 256, { { 255, 0.05 } } },
        { "empty block", 0, { { 0, 0.9 } } },
    };
    for (const auto& c : cases)
    {
        Session host (48000.0, 21u);
        ASSERT_TRUE (host.ok());
        for (int round = 0; round < 3; ++round)
        {
            host.pending = c.changes;
            ASSERT_TRUE (host.play (c.frames)) << c.name << ", round " << round;
            ASSERT_TRUE (host.play (300)) << c.name << ", the block after";
        }
    }

    // The event moves the output where it falls, not at the block's start.
    Session a (48000.0, 5u), b (48000.0, 5u);
    a.pending = { { 0, 0.0 } };
    b.pending = { { 400, 1.0 } };
    ASSERT_TRUE (a.play (512));
    ASSERT_TRUE (b.play (512));
    for (size_t i = 0; i < 400; ++i)
        ASSERT_EQ (a.lastOutput[0][i], b.lastOutput[0][i]) << i;
    EXPECT_NE (a.lastOutput[0][450], b.lastOutput[0][450]);
    EXPECT_EQ (b.instance.value(), 1.0);
}

// Values no host should send, events not for us: Amount stays within 0..1, the output the
// model's and finite.
TEST (ClapPlugin, HostileEventsAndBuffers)
{
    Session host (44100.0, 9u);
    ASSERT_TRUE (host.ok());
    for (double v : { notANumber, inf, -inf, -3.0, 2.0, 1e300, -0.0, 5e-324 })
    {
        host.pending = { { 10, 0.6 }, { 100, v } };
        ASSERT_TRUE (host.play (256)) << v;
        ASSERT_TRUE (host.outputIsFinite()) << v;
        const double reported = host.instance.value();
        EXPECT_TRUE (reported >= 0.0 && reported <= 1.0) << v;
    }

    // Not ours: another parameter, another space, other types, a header too short for its type.
    host.pending = { { 0, 0.5 } };
    ASSERT_TRUE (host.play (64));
    host.events.clear();
    auto& e = host.events;
    const auto* p = host.instance.plugin;
    std::vector<float> l (256, 0.25f), r (256, -0.25f), ol (256), orr (256);
    float* ins[2] = { l.data(), r.data() };
    float* outs[2] = { ol.data(), orr.data() };
    clap_audio_buffer in { ins, nullptr, 2, 0, 0 }, out { outs, nullptr, 2, 0, 0 };
    e.value (10, 1.0, 5);
    e.value (20, 1.0, 0, 1);
    e.value (30, 1.0, 0, clapCoreEventSpaceId, 99);
    e.value (40, 1.0, 0, clapCoreEventSpaceId, clapEventParamMod);
    e.value (50, 1.0, 0, clapCoreEventSpaceId, clapEventParamValue, sizeof (clap_event_header));
    clap_process process { 0, 256, nullptr, &in, &out, 1, 1, &e.list, &host.sent.list };
    ASSERT_EQ (p->process (p, &process), clapProcessContinue);
    EXPECT_EQ (host.instance.value(), 0.5);

    // No events, no buffers at all, 0 frames, then a normal block again.
    clap_process bare {};
    bare.frames_count = 128;
    EXPECT_EQ (p->process (p, &bare), clapProcessContinue);
    bare.frames_count = 0;
    EXPECT_EQ (p->process (p, &bare), clapProcessContinue);
}

// Deactivated and activated again at other rates: the rate and the ramp's length as the
// processor takes them, the state kept; rates the engine cannot serve are refused.
TEST (ClapPlugin, ReactivatesAtAnotherRate)
{
    Session host (44100.0, 77u);
    ASSERT_TRUE (host.ok());
    host.setAmount (0.7f);
    for (double rate : { 96000.0, 8000.0, 48000.0, 192000.0, 2.0e6, 6.144e6, 1.0, 3.072e6, 44100.0 })
    {
        host.activate (rate);
        for (int n : { 512, 33, 4096 })
            ASSERT_TRUE (host.play (n)) << rate;
        testing_support::expectSoundBlocks (host, 2);
    }

    Host h;
    Instance i (h);
    for (double rate : { 0.0, -1.0, notANumber, inf, 1.0e9 })
        EXPECT_FALSE (i.plugin->activate (i.plugin, rate, 1, 512)) << rate;
    clap_process none {};
    EXPECT_EQ (i.plugin->process (i.plugin, &none), clapProcessError) << "processed while inactive";
}

// The state is Amount's 4-byte little-endian float; a short, long or failing stream changes
// nothing and is refused; what is accepted is kept within 0..1 as the processor keeps it.
TEST (ClapPlugin, StateIsTheFourByteFloat)
{
    Host host;
    Instance a (host), b (host);
    const auto* state = a.extension<clap_plugin_state> (clapExtState);
    ASSERT_NE (state, nullptr);

    Session set (48000.0);
    set.pending = { { 0, 0.3 } };
    ASSERT_TRUE (set.play (16));
    WriteStream saved;
    saved.piece = 1; // a host's stream may take a byte at a time
    ASSERT_TRUE (state->save (set.instance.plugin, &saved.stream));
    EXPECT_EQ (saved.bytes, bitsOf (0.3f));
    WriteStream failing;
    failing.fail = true;
    EXPECT_FALSE (state->save (set.instance.plugin, &failing.stream));

    ReadStream in;
    in.bytes = saved.bytes;
    in.piece = 3;
    ASSERT_TRUE (state->load (b.plugin, &in.stream));
    EXPECT_EQ (b.value(), static_cast<double> (0.3f));

    struct Refused
    {
        const char* name;
        std::vector<unsigned char> bytes;
        bool fail;
    };
    auto five = bitsOf (0.9f);
    five.push_back (0);
    const Refused refused[] = { { "empty", {}, false },
                                { "short", { 0x00, 0x00, 0x80 }, false },
                                { "long", five, false },
                                { "failing", bitsOf (0.9f), true } };
    for (const auto& r : refused)
    {
        ReadStream s;
        s.bytes = r.bytes;
        s.fail = r.fail;
        EXPECT_FALSE (state->load (b.plugin, &s.stream)) << r.name;
        EXPECT_EQ (b.value(), static_cast<double> (0.3f)) << r.name;
    }

    struct Kept
    {
        float stored;
        double value;
    };
    for (const auto& k : { Kept { std::numeric_limits<float>::quiet_NaN(), 0.0 }, Kept { 2.0f, 1.0 },
                           Kept { -1.0f, 0.0 }, Kept { 1.0f, 1.0 } })
    {
        ReadStream s;
        s.bytes = bitsOf (k.stored);
        ASSERT_TRUE (state->load (b.plugin, &s.stream)) << k.stored;
        EXPECT_EQ (b.value(), k.value) << k.stored;
    }

    // A restored state is what the next block plays with.
    Session restored (48000.0);
    ReadStream s;
    s.bytes = bitsOf (0.8f);
    ASSERT_TRUE (state->load (restored.instance.plugin, &s.stream));
    restored.current = 0.8f;
    ASSERT_TRUE (restored.play (512));
}

// Outside processing, flush applies the host's values at once (the last one counts) and ignores
// what is not ours.
TEST (ClapPlugin, FlushAppliesEventsWhileNotProcessing)
{
    Host host;
    Instance i (host);
    const auto* params = i.extension<clap_plugin_params> (clapExtParams);
    clap_test::InputEvents in;
    clap_test::OutputEvents out;
    in.value (0, 0.4);
    in.value (0, 0.9, 3);
    in.value (5, 0.65);
    params->flush (i.plugin, &in.list, &out.list);
    EXPECT_EQ (i.value(), static_cast<double> (0.65f));
    in.clear();
    in.value (0, notANumber);
    params->flush (i.plugin, &in.list, &out.list);
    EXPECT_EQ (i.value(), 0.0);
    params->flush (i.plugin, nullptr, nullptr);
    EXPECT_TRUE (out.events.empty());
}

// After the input stops the output rings for as long as the tail extension says, and not much
// less: at full Amount, an impulse's response falls below -120 dB within the reported tail.
TEST (ClapPlugin, TailCoversTheRinging)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        Session host (rate);
        ASSERT_TRUE (host.ok());
        const auto* tail = host.instance.extension<clap_plugin_tail> (clapExtTail);
        const auto reported = tail->get (host.instance.plugin);

        // The model is the engine (the tests above): measure the ringing on it.
        reference::Widener model;
        model.prepare (rate);
        model.block ({ std::vector<float> (1, 0.0f) }, host.lastOutput, 0, 1.0f);
        testing_support::Channels out;
        model.block ({ std::vector<float> (static_cast<size_t> (rate * 0.2), 0.0f) }, out, static_cast<int> (rate * 0.2), 1.0f);
        std::vector<float> impulse (reported + 10000, 0.0f);
        impulse[0] = 1.0f;
        model.block ({ impulse }, out, static_cast<int> (impulse.size()), 1.0f);
        size_t last = 0;
        for (size_t i = 0; i < impulse.size(); ++i)
            if (std::abs (out[0][i]) > 1e-6f || std::abs (out[1][i] - (i == 0 ? 1.0f : 0.0f)) > 1e-6f)
                last = i;
        EXPECT_LT (last, reported) << rate;
        EXPECT_GT (last, reported * 8 / 10) << rate;
    }
}
