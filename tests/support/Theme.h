// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "quonLnF.h"

#include <cstdint>

namespace testing_support
{

// Makes a QuonLnF the process-wide default the way the editor does (typeface cache cleared
// first), and on exit puts the framework's own default back, so that no later test in this
// binary sees the theme's typeface.
struct ThemeScope
{
    QuonLnF lnf;

    ThemeScope()
    {
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&lnf);
    }

    ~ThemeScope()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
        evictCachedTextLayouts();
    }

    // Graphics keeps the last 128 layouts of drawText / drawFittedText, keyed by font name and
    // height but holding the resolved typeface. There is no public way to clear it, so push
    // every entry made under the theme out with throw-away strings.
    static void evictCachedTextLayouts()
    {
        juce::Image scratch (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (scratch);
        for (int i = 0; i < 130; ++i)
        {
            const juce::String s ("evict" + juce::String (i));
            g.drawFittedText (s, { 0, 0, 8, 8 }, juce::Justification::centred, 1);
            g.drawText (s, juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 8.0f), juce::Justification::centred, true);
        }
    }

    JUCE_DECLARE_NON_COPYABLE (ThemeScope)
};

inline juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

inline std::uint32_t argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// Number of pixels with any coverage.
inline int inkCount (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
    return n;
}

// The smallest rectangle holding every pixel with coverage (empty if none).
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                const juce::Rectangle<int> p (x, y, 1, 1);
                r = any ? r.getUnion (p) : p;
                any = true;
            }
    return r;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (argbAt (a, x, y) != argbAt (b, x, y))
                return false;
    return true;
}

} // namespace testing_support
