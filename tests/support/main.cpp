// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The framework's message manager and GUI statics live for the whole test run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // Tell the framework this is an application, not a plug-in, so that it installs its X error
    // handlers: without them, opening a window under a bare X server (no window manager) aborts.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juceInit;
    return RUN_ALL_TESTS();
}
