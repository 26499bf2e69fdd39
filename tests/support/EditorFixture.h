// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "PluginEditor.h"
#include "support/MessagePump.h"
#include "support/Theme.h"

#include <gtest/gtest.h>

namespace testing_support
{

// Each editor test starts and ends with the framework's own defaults, so the theme an editor
// installs process-wide does not leak into other tests.
class EditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        ThemeScope::evictCachedTextLayouts();
        brevane::pictureLoader() = originalLoader;
        AboutScreen::linkOpener() = originalOpener;
    }

    // The component painted at the given scale (2 gives one image pixel per picture pixel).
    static juce::Image snapshot (juce::Component& c, float scale = 1.0f)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
    }

    // A mouse event as the framework would deliver it to `target`.
    static juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> pos, juce::Point<float> downPos,
                                        int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, downPos, now, clicks,
                                 dragged);
    }

    const std::function<juce::Image (const void*, int)> originalLoader = brevane::pictureLoader();
    const std::function<void (const juce::URL&)> originalOpener = AboutScreen::linkOpener();
    BrevaneAudioProcessor processor;
};

} // namespace testing_support
