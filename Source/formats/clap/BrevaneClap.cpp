// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP plug-in: its entry (clap_entry, the binary's only export), factory, descriptor and the
// plug-in object's audio side. process() does what the LV2 plug-in's run() does (the engine's run
// loop: denormals flushed, any block length, in-place and missing buffers), except that Amount
// changes where the host's parameter events fall: the block is split at each event's sample
// offset, so automation takes effect on the sample the host meant.
//
// Nothing here relies on an extension of a CLAP 1.1 host beyond what it has: every host extension
// is looked up and may be missing.

#include "ClapPlugin.h"
#include "QuonParamTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if ! defined(BREVANE_CLAP_ID) || ! defined(BREVANE_CLAP_URL) || ! defined(BREVANE_CLAP_VERSION)
#error "BREVANE_CLAP_ID, BREVANE_CLAP_URL and BREVANE_CLAP_VERSION come from the identity (the build passes them)"
#endif

namespace brevane::clap
{
namespace
{
// How long the output rings on after the input stops, in samples: an impulse through the phase
// network at full Amount falls below -120 dB after about 12 100 to 13 000 samples at any rate
// (the network's coefficients do not depend on it; tests/formats/clap measures it), plus the delay of at
// most 6 ms and the interpolator's 3 taps.
constexpr std::uint32_t networkTailSamples = 13600;
std::uint32_t tailSamples (double rate)
{
    return networkTailSamples + static_cast<std::uint32_t> (std::ceil (rate * maxDelaySeconds)) + 3;
}

bool sameBits (float a, float b)
{
    std::uint32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y;
}

Plugin& self (const clap_plugin* p) { return *static_cast<Plugin*> (p->plugin_data); }

// The parameter's text rules, the same object the other formats use: "NN.NN %" and back.
const QuonParamFloat& amountText()
{
    static const QuonParamFloat param ([] {
        QuonParamFloat::Options o;
        o.parameterID = "Amount";
        o.name = "Amount";
        o.label = "Amount";
        return o;
    }());
    return param;
}

// The one parameter ---------------------------------------------------------------------------
std::uint32_t paramsCount (const clap_plugin*) { return 1; }

bool paramsGetInfo (const clap_plugin*, std::uint32_t index, clap_param_info* info)
{
    if (index != 0 || info == nullptr)
        return false;
    std::memset (info, 0, sizeof *info);
    info->id = amountId;
    info->flags = clapParamIsAutomatable;
    info->cookie = nullptr;
    std::strcpy (info->name, "Amount");
    info->min_value = 0.0;
    info->max_value = 1.0;
    info->default_value = 0.0;
    return true;
}

bool paramsGetValue (const clap_plugin* p, clap_id id, double* value)
{
    if (id != amountId || value == nullptr)
        return false;
    *value = self (p).amount.load (std::memory_order_relaxed);
    return true;
}

bool paramsValueToText (const clap_plugin*, clap_id id, double value, char* buffer, std::uint32_t capacity)
{
    if (id != amountId || buffer == nullptr || capacity == 0)
        return false;
    // Within what a float holds (NaN and infinities are floats too), so the conversion is defined.
    const double representable = value > 1.0e30 ? 1.0e30 : value < -1.0e30 ? -1.0e30 : value;
    const auto text = amountText().getText (static_cast<float> (representable), 0).toStdString();
    const auto n = std::min<size_t> (text.size(), capacity - 1);
    std::memcpy (buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
}

bool paramsTextToValue (const clap_plugin*, clap_id id, const char* text, double* value)
{
    if (id != amountId || text == nullptr || value == nullptr)
        return false;
    *value = usableAmount (amountText().getValueForText (juce::String::fromUTF8 (text)));
    return true;
}

void paramsFlush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
{
    self (p).flush (in, out);
}

const clap_plugin_params paramsExtension { paramsCount, paramsGetInfo, paramsGetValue, paramsValueToText,
                                           paramsTextToValue, paramsFlush };

// State: Amount's float bits as one little-endian 32-bit integer, as in every other format -----
bool stateSave (const clap_plugin* p, const clap_ostream* stream)
{
    if (stream == nullptr || stream->write == nullptr)
        return false;
    const float value = self (p).amount.load (std::memory_order_relaxed);
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    const unsigned char bytes[4] = { static_cast<unsigned char> (bits), static_cast<unsigned char> (bits >> 8),
                                     static_cast<unsigned char> (bits >> 16), static_cast<unsigned char> (bits >> 24) };
    for (std::uint64_t done = 0; done < sizeof bytes;)
    {
        const auto n = stream->write (stream, bytes + done, sizeof bytes - done);
        if (n <= 0 || static_cast<std::uint64_t> (n) > sizeof bytes - done)
            return false;
        done += static_cast<std::uint64_t> (n);
    }
    return true;
}

// Exactly four bytes, then the end of the stream: anything shorter, longer or a failing read
// leaves Amount as it was. What is read is kept within 0..1 as the processor keeps it (NaN gives 0).
bool stateLoad (const clap_plugin* p, const clap_istream* stream)
{
    if (stream == nullptr || stream->read == nullptr)
        return false;
    unsigned char bytes[5] = {};
    std::uint64_t got = 0;
    while (got < sizeof bytes)
    {
        const auto n = stream->read (stream, bytes + got, sizeof bytes - got);
        if (n < 0 || static_cast<std::uint64_t> (n) > sizeof bytes - got)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::uint64_t> (n);
    }
    if (got != 4)
        return false;
    const std::uint32_t bits = static_cast<std::uint32_t> (bytes[0]) | static_cast<std::uint32_t> (bytes[1]) << 8
                             | static_cast<std::uint32_t> (bytes[2]) << 16 | static_cast<std::uint32_t> (bytes[3]) << 24;
    float value;
    std::memcpy (&value, &bits, sizeof value);
    self (p).amount.store (static_cast<float> (WideningEngine::guardAmount (value)), std::memory_order_relaxed);
    return true;
}

const clap_plugin_state stateExtension { stateSave, stateLoad };

// Audio ports: one main input, one main output; stereo in by default, mono in on request ------
struct PortsConfig
{
    clap_id id;
    const char* name;
    std::uint32_t inputChannels;
};
constexpr PortsConfig portsConfigs[] = { { 0, "Stereo", 2 }, { 1, "Mono to stereo", 1 } };

std::uint32_t audioPortsCount (const clap_plugin*, bool) { return 1; }

bool audioPortsGet (const clap_plugin* p, std::uint32_t index, bool isInput, clap_audio_port_info* info)
{
    if (index != 0 || info == nullptr)
        return false;
    const bool mono = isInput && self (p).monoInput;
    std::memset (info, 0, sizeof *info);
    info->id = 0;
    std::strcpy (info->name, isInput ? "Input" : "Output");
    info->flags = clapAudioPortIsMain;
    info->channel_count = mono ? 1 : 2;
    info->port_type = mono ? clapPortMono : clapPortStereo;
    info->in_place_pair = self (p).monoInput ? clapInvalidId : 0;
    return true;
}

const clap_plugin_audio_ports audioPortsExtension { audioPortsCount, audioPortsGet };

std::uint32_t portsConfigCount (const clap_plugin*) { return static_cast<std::uint32_t> (std::size (portsConfigs)); }

bool portsConfigGet (const clap_plugin*, std::uint32_t index, clap_audio_ports_config* config)
{
    if (index >= std::size (portsConfigs) || config == nullptr)
        return false;
    const auto& c = portsConfigs[index];
    std::memset (config, 0, sizeof *config);
    config->id = c.id;
    std::strcpy (config->name, c.name);
    config->input_port_count = 1;
    config->output_port_count = 1;
    config->has_main_input = true;
    config->main_input_channel_count = c.inputChannels;
    config->main_input_port_type = c.inputChannels == 1 ? clapPortMono : clapPortStereo;
    config->has_main_output = true;
    config->main_output_channel_count = 2;
    config->main_output_port_type = clapPortStereo;
    return true;
}

// Only while deactivated, as hosts are told to.
bool portsConfigSelect (const clap_plugin* p, clap_id id)
{
    auto& plugin = self (p);
    if (plugin.active)
        return false;
    for (const auto& c : portsConfigs)
        if (c.id == id)
        {
            plugin.monoInput = c.inputChannels == 1;
            return true;
        }
    return false;
}

const clap_plugin_audio_ports_config portsConfigExtension { portsConfigCount, portsConfigGet, portsConfigSelect };

// No look-ahead: the dry signal passes at once, the delay is part of the effect.
std::uint32_t latencyGet (const clap_plugin*) { return 0; }
const clap_plugin_latency latencyExtension { latencyGet };

std::uint32_t tailGet (const clap_plugin* p)
{
    const auto& plugin = self (p);
    return tailSamples (plugin.sampleRate > 0.0 ? plugin.sampleRate : 48000.0);
}
const clap_plugin_tail tailExtension { tailGet };

// The plug-in object --------------------------------------------------------------------------
bool pluginInit (const clap_plugin* p)
{
    auto& plugin = self (p);
    const auto* host = plugin.host;
    if (host->get_extension != nullptr)
    {
        plugin.hostParams = static_cast<const clap_host_params*> (host->get_extension (host, clapExtParams));
        plugin.hostTimers =
            static_cast<const clap_host_timer_support*> (host->get_extension (host, clapExtTimerSupport));
    }
    return true;
}

void pluginDestroy (const clap_plugin* p) { delete &self (p); }

// As prepareToPlay: the rate and the ramp's length; a ramp under way ends at its target; the
// network and the delay lines keep their state. Any block length works, so the bounds only matter
// to the host.
bool pluginActivate (const clap_plugin* p, double rate, std::uint32_t, std::uint32_t)
{
    auto& plugin = self (p);
    // As the LV2 instance: only at a rate where the engine gives its full delay.
    if (! WideningEngine::holdsFullDelayAt (rate))
        return false;
    plugin.sampleRate = rate;
    plugin.loop.engine.prepare (rate);
    plugin.active = true;
    return true;
}

void pluginDeactivate (const clap_plugin* p) { self (p).active = false; }
bool pluginStartProcessing (const clap_plugin*) { return true; }
void pluginStopProcessing (const clap_plugin*) {}
void pluginReset (const clap_plugin*) {}

clap_process_status pluginProcess (const clap_plugin* p, const clap_process* process)
{
    return process != nullptr ? self (p).process (*process) : clapProcessError;
}

const void* pluginGetExtension (const clap_plugin*, const char* id)
{
    if (id == nullptr)
        return nullptr;
    struct Entry
    {
        const char* id;
        const void* extension;
    };
    const Entry extensions[] = { { clapExtParams, &paramsExtension },
                                 { clapExtState, &stateExtension },
                                 { clapExtAudioPorts, &audioPortsExtension },
                                 { clapExtAudioPortsConfig, &portsConfigExtension },
                                 { clapExtLatency, &latencyExtension },
                                 { clapExtTail, &tailExtension },
                                 { clapExtGui, guiExtension() },
                                 { clapExtTimerSupport, timerExtension() } };
    for (const auto& e : extensions)
        if (std::strcmp (id, e.id) == 0)
            return e.extension;
    return nullptr;
}

void pluginOnMainThread (const clap_plugin*) {}

// Entry and factory ---------------------------------------------------------------------------
const char* const features[] = { "audio-effect", "stereo", "mixing", nullptr };

const clap_plugin_descriptor descriptor { clapVersion,       BREVANE_CLAP_ID, "Brevane", "Tessarine",
                                          BREVANE_CLAP_URL,  "",              "",        BREVANE_CLAP_VERSION,
                                          "Stereo widener",  features };

std::uint32_t factoryCount (const clap_plugin_factory*) { return 1; }

const clap_plugin_descriptor* factoryDescriptor (const clap_plugin_factory*, std::uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin* factoryCreate (const clap_plugin_factory*, const clap_host* host, const char* id)
{
    if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
        || ! clapVersionIsCompatible (host->clap_version))
        return nullptr;
    auto* plugin = new (std::nothrow) Plugin (host);
    return plugin != nullptr ? &plugin->object : nullptr;
}

const clap_plugin_factory factory { factoryCount, factoryDescriptor, factoryCreate };

bool entryInit (const char*) { return true; }
void entryDeinit() {}
const void* entryGetFactory (const char* id)
{
    return id != nullptr && std::strcmp (id, clapPluginFactoryId) == 0 ? &factory : nullptr;
}
} // namespace

Plugin::Plugin (const clap_host* h) : host (h)
{
    object.desc = &descriptor;
    object.plugin_data = this;
    object.init = pluginInit;
    object.destroy = pluginDestroy;
    object.activate = pluginActivate;
    object.deactivate = pluginDeactivate;
    object.start_processing = pluginStartProcessing;
    object.stop_processing = pluginStopProcessing;
    object.reset = pluginReset;
    object.process = pluginProcess;
    object.get_extension = pluginGetExtension;
    object.on_main_thread = pluginOnMainThread;
}

namespace
{
// The main audio buffer's channels: a missing buffer or channel is null (the run loop reads it as
// silence or skips it); one input channel feeds both paths.
void inputs (const clap_process& p, AudioPorts& ports)
{
    if (p.audio_inputs == nullptr || p.audio_inputs_count == 0)
        return;
    const auto& in = p.audio_inputs[0];
    if (in.data32 == nullptr || in.channel_count == 0)
        return;
    ports.inL = in.data32[0];
    ports.inR = in.channel_count > 1 ? in.data32[1] : in.data32[0];
}

void outputs (const clap_process& p, AudioPorts& ports)
{
    if (p.audio_outputs == nullptr || p.audio_outputs_count == 0)
        return;
    const auto& out = p.audio_outputs[0];
    if (out.data32 == nullptr || out.channel_count == 0)
        return;
    ports.outL = out.data32[0];
    ports.outR = out.channel_count > 1 ? out.data32[1] : nullptr;
}

// A parameter value event for Amount, else null. Events of other spaces or types, and ones too
// short for what their type says, are not ours.
const clap_event_param_value* amountEvent (const clap_event_header* e)
{
    if (e == nullptr || e->space_id != clapCoreEventSpaceId || e->type != clapEventParamValue
        || e->size < sizeof (clap_event_param_value))
        return nullptr;
    const auto* v = reinterpret_cast<const clap_event_param_value*> (e);
    return v->param_id == amountId ? v : nullptr;
}

void pushEvent (const clap_output_events* out, std::uint16_t type, float value)
{
    if (out == nullptr || out->try_push == nullptr)
        return;
    if (type == clapEventParamValue)
    {
        clap_event_param_value e {};
        e.header = { sizeof e, 0, clapCoreEventSpaceId, type, 0 };
        e.param_id = amountId;
        e.note_id = -1;
        e.port_index = -1;
        e.channel = -1;
        e.key = -1;
        e.value = value;
        out->try_push (out, &e.header);
    }
    else
    {
        clap_event_param_gesture e {};
        e.header = { sizeof e, 0, clapCoreEventSpaceId, type, 0 };
        e.param_id = amountId;
        out->try_push (out, &e.header);
    }
}
} // namespace

// The editor's edits, in order, to the host's output list (at the block's start); returns the
// value the last of them set.
float Plugin::passEditorEvents (const clap_output_events* out, float current) noexcept
{
    EditorEvents::Event e;
    while (fromEditor.pop (e))
    {
        pushEvent (out, e.type, e.value);
        if (e.type == clapEventParamValue)
            current = e.value;
    }
    return current;
}

clap_process_status Plugin::process (const clap_process& p) noexcept
{
    if (! active)
        return clapProcessError;

    AudioPorts ports;
    inputs (p, ports);
    outputs (p, ports);
    const std::uint32_t frames = p.frames_count;

    RunLoop::Block block (loop, ports);
    const float atStart = amount.load (std::memory_order_relaxed);
    float current = passEditorEvents (p.out_events, atStart);

    std::uint32_t done = 0;
    const auto* in = p.in_events;
    const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* e = amountEvent (in->get (in, i));
        if (e == nullptr)
            continue;
        // Events are sorted by time; one past the block's end or out of order takes effect
        // where the block has got to.
        const auto at = std::min (std::max (e->header.time, done), frames);
        if (at > done)
        {
            block.play (done, at, current);
            done = at;
        }
        current = usableAmount (e->value);
    }
    block.play (done, frames, current);
    // Only a change made here is stored: a state restored meanwhile on the main thread stays.
    if (! sameBits (current, atStart))
        amount.store (current, std::memory_order_relaxed);
    return clapProcessContinue;
}

// Outside processing: the host's values take effect now (the last one counts), and the editor's
// edits reach the host.
void Plugin::flush (const clap_input_events* in, const clap_output_events* out) noexcept
{
    float current = passEditorEvents (out, amount.load (std::memory_order_relaxed));
    const std::uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0;
    for (std::uint32_t i = 0; i < count; ++i)
        if (const auto* e = amountEvent (in->get (in, i)))
            current = usableAmount (e->value);
    amount.store (current, std::memory_order_relaxed);
}

// The editor's edits: Amount changes at once (get_value and the state report it), and the
// events wait for the host's next process or flush, which is asked for.
void Plugin::editorChanged (float value)
{
    const float v = usableAmount (value);
    amount.store (v, std::memory_order_relaxed);
    fromEditor.push ({ clapEventParamValue, v });
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void Plugin::editorGesture (bool starting)
{
    fromEditor.push ({ starting ? clapEventParamGestureBegin : clapEventParamGestureEnd, 0.0f });
    if (hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

} // namespace brevane::clap

extern "C" BREVANE_CLAP_EXPORT const clap_plugin_entry clap_entry { clapVersion, brevane::clap::entryInit,
                                                                    brevane::clap::entryDeinit,
                                                                    brevane::clap::entryGetFactory };
