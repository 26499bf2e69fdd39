// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The CLAP plug-in's gui extension: the editor of every format (EmbeddedEditor.h), embedded in
// the host's X11 window on Linux or Win32 window on Windows, at its one size (not resizable).
// The user's edits go to the host as parameter gestures and values (ClapPlugin: the events wait
// for the host's next process or flush, which is requested). Values the host sets are shown by
// a timer of the editor's that reads Amount.
//
// On Linux the framework's messages run from a timer that the host calls on its main thread
// (timer-support): a host without it gets no editor. On Windows the host's own message loop
// delivers them.

#include "ClapPlugin.h"
#include "EmbeddedEditor.h"

#include <juce_events/juce_events.h>

#include <cstring>

namespace brevane::clap
{

class ClapEditor : private juce::Timer
{
public:
    explicit ClapEditor (Plugin& p) :
        plugin (p),
        editor ({ [&p] (float value) { p.editorChanged (value); }, [&p] (bool starting) { p.editorGesture (starting); } })
    {
        showAmount();
        startTimerHz (30);
    }

    ~ClapEditor() override { stopTimer(); }

private:
    Plugin& plugin;

public:
    EmbeddedEditor editor;

private:
    void timerCallback() override { showAmount(); }

    // What the host or a restored state set since the last look.
    void showAmount()
    {
        const float v = plugin.amount.load (std::memory_order_relaxed);
        if (std::memcmp (&v, &shown, sizeof v) != 0)
        {
            editor.showValue (v);
            shown = v;
        }
    }

    float shown = -1.0f;
};

void ClapEditorDeleter::operator() (ClapEditor* e) const noexcept { delete e; }

// A host that destroys the plug-in with its editor open gets the editor closed here.
Plugin::~Plugin()
{
    if (editor != nullptr && timerId != clapInvalidId && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer (host, timerId);
}

namespace
{
#if defined(_WIN32)
constexpr const char* windowApi = clapWindowApiWin32;
#else
constexpr const char* windowApi = clapWindowApiX11;
#endif
constexpr std::uint32_t messagePeriodMs = 16;

Plugin& self (const clap_plugin* p) { return *static_cast<Plugin*> (p->plugin_data); }

bool needsHostTimer()
{
#if defined(_WIN32)
    return false;
#else
    return true;
#endif
}

bool isApiSupported (const clap_plugin*, const char* api, bool floating)
{
    return ! floating && api != nullptr && std::strcmp (api, windowApi) == 0;
}

bool preferredApi (const clap_plugin*, const char** api, bool* floating)
{
    if (api == nullptr || floating == nullptr)
        return false;
    *api = windowApi;
    *floating = false;
    return true;
}

void destroy (const clap_plugin* p)
{
    auto& plugin = self (p);
    if (plugin.timerId != clapInvalidId && plugin.hostTimers != nullptr && plugin.hostTimers->unregister_timer != nullptr)
        plugin.hostTimers->unregister_timer (plugin.host, plugin.timerId);
    plugin.timerId = clapInvalidId;
    plugin.editor.reset();
}

bool create (const clap_plugin* p, const char* api, bool floating)
{
    auto& plugin = self (p);
    if (! isApiSupported (p, api, floating) || plugin.editor != nullptr)
        return false;
    if (needsHostTimer())
    {
        const auto* timers = plugin.hostTimers;
        if (timers == nullptr || timers->register_timer == nullptr
            || ! timers->register_timer (plugin.host, messagePeriodMs, &plugin.timerId))
        {
            plugin.timerId = clapInvalidId;
            return false;
        }
    }
    plugin.editor.reset (new ClapEditor (plugin));
    return true;
}

bool setScale (const clap_plugin*, double) { return false; }

bool getSize (const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
{
    const auto& plugin = self (p);
    if (plugin.editor == nullptr || width == nullptr || height == nullptr)
        return false;
    *width = static_cast<std::uint32_t> (plugin.editor->editor.width());
    *height = static_cast<std::uint32_t> (plugin.editor->editor.height());
    return true;
}

bool canResize (const clap_plugin*) { return false; }
bool resizeHints (const clap_plugin*, clap_gui_resize_hints* hints)
{
    if (hints == nullptr)
        return false;
    *hints = clap_gui_resize_hints { false, false, false, 0, 0 }; // one size only
    return true;
}

// The one size there is.
bool adjustSize (const clap_plugin* p, std::uint32_t* width, std::uint32_t* height)
{
    return getSize (p, width, height);
}

bool setSize (const clap_plugin* p, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t w = 0, h = 0;
    return getSize (p, &w, &h) && w == width && h == height;
}

bool setParent (const clap_plugin* p, const clap_window* window)
{
    auto& plugin = self (p);
    if (plugin.editor == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, windowApi) != 0)
        return false;
#if defined(_WIN32)
    void* parent = window->win32;
#else
    void* parent = reinterpret_cast<void*> (window->x11);
#endif
    if (parent == nullptr)
        return false;
    plugin.editor->editor.attachTo (parent);
    return true;
}

bool setTransient (const clap_plugin*, const clap_window*) { return false; }
void suggestTitle (const clap_plugin*, const char*) {}

bool show (const clap_plugin* p)
{
    auto& plugin = self (p);
    if (plugin.editor == nullptr)
        return false;
    plugin.editor->editor.setVisible (true);
    return true;
}

bool hide (const clap_plugin* p)
{
    auto& plugin = self (p);
    if (plugin.editor == nullptr)
        return false;
    plugin.editor->editor.setVisible (false);
    return true;
}

const clap_plugin_gui gui { isApiSupported, preferredApi, create,  destroy,      setScale,
                            getSize,        canResize,    resizeHints, adjustSize, setSize,
                            setParent,      setTransient, suggestTitle, show,      hide };

void onTimer (const clap_plugin* p, clap_id id)
{
    const auto& plugin = self (p);
    if (plugin.editor != nullptr && id == plugin.timerId)
        EmbeddedEditor::runPendingMessages();
}

const clap_plugin_timer_support timer { onTimer };
} // namespace

const clap_plugin_gui* guiExtension() { return &gui; }
const clap_plugin_timer_support* timerExtension() { return &timer; }

} // namespace brevane::clap
