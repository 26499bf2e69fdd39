// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the editor's two pictures: the background (with the width control's channel) and the
// about picture. Everything is drawn in window coordinates at twice the window's size, from the
// width control's own geometry and the Dosis typeface; the result depends on nothing else, so the
// same inputs always give the same pixels.

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brevane::artwork
{

constexpr int windowWidth = 648;
constexpr int windowHeight = 243;
constexpr int pictureScale = 2;
constexpr int pictureWidth = windowWidth * pictureScale;
constexpr int pictureHeight = windowHeight * pictureScale;

// The weights of Dosis that the pictures use.
struct Typefaces
{
    juce::Typeface::Ptr medium, semiBold;

    // Reads Dosis-Medium.otf and Dosis-SemiBold.otf from the folder; missing files stay null.
    static Typefaces load (const juce::File& folder);
    bool isComplete() const noexcept;
};

// The folder that holds Debian's Dosis files.
juce::File defaultDosisFolder();

// The maker's web address as the about picture shows it: no scheme, in capitals.
juce::String websiteLabel();

juce::Image paintBackground (const Typefaces&);
juce::Image paintAbout (const Typefaces&);

// Draws the width control (at the given value) and the version label over the background as the
// editor will: for judging the artwork only, never part of the pictures.
void paintControlPreview (juce::Image& background, const Typefaces&, float value);

// Halves a picture by averaging each 2 x 2 block (premultiplied), for the README's copies.
juce::Image halfSize (const juce::Image&);

} // namespace brevane::artwork
