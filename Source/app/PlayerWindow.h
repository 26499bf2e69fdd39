// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The desktop app's window: the plug-in's editor as it is in a host, with the player below it
// (transport, A/B, mono fold-down, open and export) and a vectorscope with a correlation meter
// beside it. Audio goes out through the framework's device manager.

#pragma once

#include "Player.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace brevane::app
{

class PlayerWindow : public juce::DocumentWindow
{
public:
    // `settings` keeps the audio device, the live-input choice and Amount between runs.
    PlayerWindow (const juce::String& title, juce::PropertiesFile& settings);
    ~PlayerWindow() override;

    // Opens a file as the user would (the command line, a drop, the file dialog).
    void openFile (const juce::File& file);

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void saveState();

private:
    class Content;
    Content* content = nullptr; // owned by the window
    juce::LookAndFeel_V4 frameworkLook;
};

} // namespace brevane::app
