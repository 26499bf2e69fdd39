// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Our own declarations of the parts of the CLAP ABI this plug-in and its test host use, written
// from the public CLAP headers of version 1.2.10 (MIT licence). Only what we use is here: the
// entry, the plug-in factory, the plug-in and host objects, processing with its events and audio
// buffers, streams, and the extensions params, state, audio-ports, audio-ports-config, latency,
// tail, gui and timer-support. Everything in it exists unchanged in CLAP 1.1, so a 1.1 host sees
// nothing it does not know.

#pragma once

#include <cstdint>

#if defined(_WIN32)
// Every function-pointer member below carries this macro, so the plug-in and the host call each
// other with the same convention. On x64 Windows the keyword is accepted and has no effect.
#define BREVANE_CLAP_ABI __cdecl
// Exports the marked symbol from the DLL so that a host can look it up by name after loading the
// module.
#define BREVANE_CLAP_EXPORT __declspec (dllexport)
#else
#define BREVANE_CLAP_ABI
// Default visibility keeps the marked symbol exported even when the build hides symbols by
// default.
#define BREVANE_CLAP_EXPORT __attribute__ ((visibility ("default")))
#endif

extern "C" {

// clapVersionIsCompatible looks only at major. So {1, 0, 0} and {1, 2, 10} both pass, and {0, 9,
// 9} fails whatever its minor and revision.
struct clap_version
{
    std::uint32_t major, minor, revision;
};
using clap_version_t = clap_version;

// The version this plug-in declares in its entry and descriptor.
inline constexpr clap_version_t clapVersion{ 1, 2, 10 };
// A host or a plug-in is compatible with any version from 1.0 on.
inline constexpr bool clapVersionIsCompatible (const clap_version_t& v) { return v.major >= 1; }

using clap_id = std::uint32_t;
// clap_id is unsigned 32-bit, so all bits set gives its largest value, and that value stands for
// "no id".
inline constexpr clap_id clapInvalidId = 0xffffffffu;

// These are the fixed capacities of the char arrays in clap_param_info, clap_audio_port_info and
// clap_audio_ports_config. A string written there must leave room for its terminating null, so a
// name holds at most 255 characters.
enum : std::uint32_t
{
    clapNameSize = 256,
    clapPathSize = 1024,
};

// The host ------------------------------------------------------------------------------------
struct clap_host
{
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Takes one of the extension id strings, such as clapExtParams, and returns a pointer the
    // caller casts to the matching clap_host_* table. A null result means the host does not offer
    // that extension.
    const void*(BREVANE_CLAP_ABI* get_extension) (const clap_host* host, const char* extension_id);
    void(BREVANE_CLAP_ABI* request_restart) (const clap_host* host);
    void(BREVANE_CLAP_ABI* request_process) (const clap_host* host);
    // Asks the host to call the plug-in's on_main_thread later, on the host's main thread.
    void(BREVANE_CLAP_ABI* request_callback) (const clap_host* host);
};

// Events ----------------------------------------------------------------------------------------
struct clap_event_header
{
    std::uint32_t size; // including this header
    std::uint32_t time; // sample offset within the block
    // An event is identified by space_id and type together. The type values in the enum below mean
    // those events only when space_id equals clapCoreEventSpaceId.
    std::uint16_t space_id;
    std::uint16_t type;
    // Holds the bits of the enum that follows, OR-ed together, so both may be set at once.
    std::uint32_t flags;
};

inline constexpr std::uint16_t clapCoreEventSpaceId = 0;

enum : std::uint32_t
{
    clapEventIsLive = 1u << 0,
    clapEventDontRecord = 1u << 1,
};

// Host and plug-in compare type as a plain integer, so these numbers must stay exactly as written.
enum : std::uint16_t
{
    clapEventNoteOn = 0,
    clapEventNoteOff = 1,
    clapEventParamValue = 5,
    clapEventParamMod = 6,
    clapEventParamGestureBegin = 7,
    clapEventParamGestureEnd = 8,
    clapEventTransport = 9,
    clapEventMidi = 10,
};

// A reader casts a clap_event_header pointer to this struct when type is clapEventParamValue. That
// cast works only because header is the first member, so both pointers share one address.
struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    std::int32_t note_id;
    std::int16_t port_index;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// Gesture begin and gesture end events share this one layout; header.type tells them apart.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// The host owns the list. get accepts indexes from 0 to size() - 1, and the list itself is passed
// to each call so that ctx reaches the host's data.
struct clap_input_events
{
    void* ctx;
    std::uint32_t(BREVANE_CLAP_ABI* size) (const clap_input_events* list);
    const clap_event_header*(BREVANE_CLAP_ABI* get) (const clap_input_events* list, std::uint32_t index);
};

// try_push returns false when the host does not take the event, so every push needs its result
// checked.
struct clap_output_events
{
    void* ctx;
    bool(BREVANE_CLAP_ABI* try_push) (const clap_output_events* list, const clap_event_header* event);
};

// Processing ------------------------------------------------------------------------------------
struct clap_audio_buffer
{
    // Each non-null pointer gives channel_count per-channel arrays of clap_process::frames_count
    // samples. Bit n of constant_mask refers to channel n, so the mask covers at most the first 64
    // channels.
    float** data32;
    double** data64;
    std::uint32_t channel_count;
    std::uint32_t latency;
    std::uint64_t constant_mask;
};

// Declared but never defined, so a pointer to it can be passed along but never dereferenced.
struct clap_event_transport; // never read here

// process returns these values as a plain int32_t, so the exact numbers cross the boundary, with
// zero as the error case.
enum : std::int32_t
{
    clapProcessError = 0,
    clapProcessContinue = 1,
    clapProcessContinueIfNotQuiet = 2,
    clapProcessTail = 3,
    clapProcessSleep = 4,
};
using clap_process_status = std::int32_t;

// audio_inputs and audio_outputs are arrays of audio_inputs_count and audio_outputs_count buffers.
// The inputs are const; only the outputs are written.
struct clap_process
{
    std::int64_t steady_time;
    std::uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    std::uint32_t audio_inputs_count;
    std::uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// The plug-in -----------------------------------------------------------------------------------
struct clap_plugin_descriptor
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An empty feature list is an array holding just the null pointer.
    const char* const* features; // null-terminated
};

// Every function gets this struct back as its first argument. plugin_data is how an implementation
// reaches its own object from that pointer.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool(BREVANE_CLAP_ABI* init) (const clap_plugin* plugin);
    void(BREVANE_CLAP_ABI* destroy) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* activate) (const clap_plugin* plugin, double sample_rate, std::uint32_t min_frames_count,
                                      std::uint32_t max_frames_count);
    void(BREVANE_CLAP_ABI* deactivate) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* start_processing) (const clap_plugin* plugin);
    void(BREVANE_CLAP_ABI* stop_processing) (const clap_plugin* plugin);
    void(BREVANE_CLAP_ABI* reset) (const clap_plugin* plugin);
    clap_process_status(BREVANE_CLAP_ABI* process) (const clap_plugin* plugin, const clap_process* process);
    const void*(BREVANE_CLAP_ABI* get_extension) (const clap_plugin* plugin, const char* id);
    void(BREVANE_CLAP_ABI* on_main_thread) (const clap_plugin* plugin);
};

// Passed to clap_plugin_entry::get_factory; the pointer that comes back is cast to
// clap_plugin_factory.
inline constexpr char clapPluginFactoryId[] = "clap.plugin-factory";

// Descriptors are fetched by index from 0 to get_plugin_count() - 1. create_plugin then selects
// one of them by its id string.
struct clap_plugin_factory
{
    std::uint32_t(BREVANE_CLAP_ABI* get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor*(BREVANE_CLAP_ABI* get_plugin_descriptor) (const clap_plugin_factory* factory,
                                                                            std::uint32_t index);
    const clap_plugin*(BREVANE_CLAP_ABI* create_plugin) (const clap_plugin_factory* factory, const clap_host* host,
                                                         const char* plugin_id);
};

struct clap_plugin_entry
{
    clap_version_t clap_version;
    // Receives the module's path; deinit is the call that pairs with it.
    bool(BREVANE_CLAP_ABI* init) (const char* plugin_path);
    void(BREVANE_CLAP_ABI* deinit)();
    const void*(BREVANE_CLAP_ABI* get_factory) (const char* factory_id);
};

// Streams ---------------------------------------------------------------------------------------
struct clap_istream
{
    void* ctx;
    // The result is signed, so it can carry a negative value besides a byte count of up to size.
    std::int64_t(BREVANE_CLAP_ABI* read) (const clap_istream* stream, void* buffer, std::uint64_t size);
};

struct clap_ostream
{
    void* ctx;
    // Signed like read, so a failure can be told apart from a count of bytes written.
    std::int64_t(BREVANE_CLAP_ABI* write) (const clap_ostream* stream, const void* buffer, std::uint64_t size);
};

// params ----------------------------------------------------------------------------------------
inline constexpr char clapExtParams[] = "clap.params";

// Bits for clap_param_info::flags, OR-ed together. Their positions are part of the ABI, and the
// gaps between them are left unset.
enum : std::uint32_t
{
    clapParamIsStepped = 1u << 0,
    clapParamIsAutomatable = 1u << 5,
    clapParamIsModulatable = 1u << 10,
    clapParamRequiresProcess = 1u << 15,
};

// Bits passed in the flags argument of clap_host_params::rescan.
enum : std::uint32_t
{
    clapParamRescanValues = 1u << 0,
    clapParamRescanText = 1u << 1,
    clapParamRescanInfo = 1u << 2,
    clapParamRescanAll = 1u << 3,
};

// name and module are arrays inside the struct, so the plug-in writes into storage the caller
// provides. Each string must end with its null within 256 or 1024 bytes.
struct clap_param_info
{
    clap_id id;
    std::uint32_t flags;
    void* cookie;
    char name[clapNameSize];
    char module[clapPathSize];
    double min_value;
    double max_value;
    double default_value;
};

struct clap_plugin_params
{
    std::uint32_t(BREVANE_CLAP_ABI* count) (const clap_plugin* plugin);
    // Looks a parameter up by position, while every other call in this table takes its clap_id.
    // Index 2 and id 2 are not the same thing.
    bool(BREVANE_CLAP_ABI* get_info) (const clap_plugin* plugin, std::uint32_t param_index, clap_param_info* info);
    bool(BREVANE_CLAP_ABI* get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    bool(BREVANE_CLAP_ABI* value_to_text) (const clap_plugin* plugin, clap_id param_id, double value,
                                           char* out_buffer, std::uint32_t out_buffer_capacity);
    bool(BREVANE_CLAP_ABI* text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* text,
                                           double* out_value);
    // Lets the plug-in take parameter events and emit its own through the two lists outside
    // process.
    void(BREVANE_CLAP_ABI* flush) (const clap_plugin* plugin, const clap_input_events* in,
                                   const clap_output_events* out);
};

struct clap_host_params
{
    void(BREVANE_CLAP_ABI* rescan) (const clap_host* host, std::uint32_t flags);
    void(BREVANE_CLAP_ABI* clear) (const clap_host* host, clap_id param_id, std::uint32_t flags);
    void(BREVANE_CLAP_ABI* request_flush) (const clap_host* host);
};

// state -----------------------------------------------------------------------------------------
inline constexpr char clapExtState[] = "clap.state";

struct clap_plugin_state
{
    bool(BREVANE_CLAP_ABI* save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool(BREVANE_CLAP_ABI* load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    // Tells the host that the plug-in's saved state no longer matches its current one.
    void(BREVANE_CLAP_ABI* mark_dirty) (const clap_host* host);
};

// audio-ports and audio-ports-config ------------------------------------------------------------
inline constexpr char clapExtAudioPorts[] = "clap.audio-ports";
inline constexpr char clapExtAudioPortsConfig[] = "clap.audio-ports-config";
inline constexpr char clapPortMono[] = "mono";
// Used as clap_audio_port_info::port_type and as the port types in clap_audio_ports_config.
inline constexpr char clapPortStereo[] = "stereo";

enum : std::uint32_t
{
    clapAudioPortIsMain = 1u << 0,
};

struct clap_audio_port_info
{
    clap_id id;
    char name[clapNameSize];
    std::uint32_t flags;
    std::uint32_t channel_count;
    const char* port_type;
    // Set to clapInvalidId when the port has no in-place partner.
    clap_id in_place_pair;
};

struct clap_plugin_audio_ports
{
    std::uint32_t(BREVANE_CLAP_ABI* count) (const clap_plugin* plugin, bool is_input);
    bool(BREVANE_CLAP_ABI* get) (const clap_plugin* plugin, std::uint32_t index, bool is_input,
                                 clap_audio_port_info* info);
};

struct clap_audio_ports_config
{
    clap_id id;
    char name[clapNameSize];
    std::uint32_t input_port_count;
    std::uint32_t output_port_count;
    bool has_main_input;
    std::uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    std::uint32_t main_output_channel_count;
    const char* main_output_port_type;
};

struct clap_plugin_audio_ports_config
{
    std::uint32_t(BREVANE_CLAP_ABI* count) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* get) (const clap_plugin* plugin, std::uint32_t index, clap_audio_ports_config* config);
    // Selects one of the configurations returned by get, named by its id rather than its index.
    bool(BREVANE_CLAP_ABI* select) (const clap_plugin* plugin, clap_id config_id);
};

// latency and tail ------------------------------------------------------------------------------
inline constexpr char clapExtLatency[] = "clap.latency";
inline constexpr char clapExtTail[] = "clap.tail";

struct clap_plugin_latency
{
    // Returns a count in samples, as do the tail extension's get below.
    std::uint32_t(BREVANE_CLAP_ABI* get) (const clap_plugin* plugin);
};

struct clap_plugin_tail
{
    std::uint32_t(BREVANE_CLAP_ABI* get) (const clap_plugin* plugin);
};

// gui and timer-support -------------------------------------------------------------------------
inline constexpr char clapExtGui[] = "clap.gui";
inline constexpr char clapWindowApiX11[] = "x11";
// clap_window::api and the api arguments of clap_plugin_gui hold these strings, so they are
// compared by content.
inline constexpr char clapWindowApiWin32[] = "win32";
inline constexpr char clapExtTimerSupport[] = "clap.timer-support";

struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        void* uikit;
        // An X11 window is an integer id, not a pointer, so turning it into a void* needs a cast.
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    // Only meaningful when preserve_aspect_ratio is true.
    std::uint32_t aspect_ratio_width;
    std::uint32_t aspect_ratio_height;
};

struct clap_plugin_gui
{
    bool(BREVANE_CLAP_ABI* is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool(BREVANE_CLAP_ABI* get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool(BREVANE_CLAP_ABI* create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void(BREVANE_CLAP_ABI* destroy) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* set_scale) (const clap_plugin* plugin, double scale);
    bool(BREVANE_CLAP_ABI* get_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool(BREVANE_CLAP_ABI* can_resize) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    bool(BREVANE_CLAP_ABI* adjust_size) (const clap_plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    // The sizes here are in pixels, the same units get_size reports.
    bool(BREVANE_CLAP_ABI* set_size) (const clap_plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool(BREVANE_CLAP_ABI* set_parent) (const clap_plugin* plugin, const clap_window* window);
    // Takes a window of the api given to create, like set_parent.
    bool(BREVANE_CLAP_ABI* set_transient) (const clap_plugin* plugin, const clap_window* window);
    void(BREVANE_CLAP_ABI* suggest_title) (const clap_plugin* plugin, const char* title);
    bool(BREVANE_CLAP_ABI* show) (const clap_plugin* plugin);
    bool(BREVANE_CLAP_ABI* hide) (const clap_plugin* plugin);
};

struct clap_host_gui
{
    void(BREVANE_CLAP_ABI* resize_hints_changed) (const clap_host* host);
    bool(BREVANE_CLAP_ABI* request_resize) (const clap_host* host, std::uint32_t width, std::uint32_t height);
    bool(BREVANE_CLAP_ABI* request_show) (const clap_host* host);
    bool(BREVANE_CLAP_ABI* request_hide) (const clap_host* host);
    // was_destroyed tells the host whether the plug-in's editor no longer exists or is only
    // hidden.
    void(BREVANE_CLAP_ABI* closed) (const clap_host* host, bool was_destroyed);
};

struct clap_plugin_timer_support
{
    // Called with the id that register_timer wrote, so one plug-in can tell several timers apart.
    void(BREVANE_CLAP_ABI* on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

struct clap_host_timer_support
{
    // On success writes the new id through timer_id; period_ms is in milliseconds.
    // unregister_timer takes the same id back.
    bool(BREVANE_CLAP_ABI* register_timer) (const clap_host* host, std::uint32_t period_ms, clap_id* timer_id);
    bool(BREVANE_CLAP_ABI* unregister_timer) (const clap_host* host, clap_id timer_id);
};

} // extern "C"
