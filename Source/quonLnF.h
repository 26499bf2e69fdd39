// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's theme: the framework's dark scheme, with every font resolved to the embedded
// typeface, quiet popup menus, tooltips and labels, outline-only text buttons and text editors
// that show only their text, caret and selection. One instance serves the whole process.
class QuonLnF : public juce::LookAndFeel_V4
{
public:
    QuonLnF();
    ~QuonLnF() override;

    // Every font, whatever its name or style, gets a fresh typeface made from the embedded bytes.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    juce::Colour outlineBaseColour;
    juce::Colour panelColour;
    juce::Colour lightTextColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuonLnF)
};
