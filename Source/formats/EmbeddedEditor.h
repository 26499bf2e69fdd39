// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The editor of every format, embedded in a window that a host gives as its parent (X11 on Linux,
// Win32 on Windows) by a plug-in built on the engine without the framework's wrappers: the LV2
// editor binary and the CLAP plug-in. Such a host never hands the editor the plug-in's processor,
// so the editor reads and writes a parameter as it does elsewhere, on a processor object held here
// only to own that parameter (it never plays). The parameter's listener turns the editor's
// notifying writes and gestures into the callbacks; showValue sets the value without notifying,
// so nothing a host sets echoes back to it.
//
// The framework's messages run on the host's UI thread when the host gives it time
// (runPendingMessages): no thread of our own, so a host that never opens the editor never starts
// anything of the framework.

#pragma once

#include <functional>
#include <memory>

namespace brevane
{

class EmbeddedEditor
{
public:
    struct Callbacks
    {
        std::function<void (float)> valueChanged; // the editor set Amount (drag, reset, typed entry)
        std::function<void (bool)> gesture;       // the user starts (true) or ends (false) an edit
    };

    explicit EmbeddedEditor (Callbacks callbacks);
    ~EmbeddedEditor();
    EmbeddedEditor (const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator= (const EmbeddedEditor&) = delete;

    // Puts the editor into the host's window (an X11 Window or an HWND) and shows it.
    void attachTo (void* parent);
    void setVisible (bool visible);
    void* windowHandle() const;
    int width() const;
    int height() const;

    // A value from the host, shown by the editor's timer; never reported back.
    void showValue (float value);
    float value() const;

    // Runs what the framework has queued (timers, repaints, window events) on the calling thread.
    static void runPendingMessages();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace brevane
