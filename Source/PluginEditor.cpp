// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PluginEditor.h"

#include "BrevaneArtwork.h"

#include <cmath>

namespace
{
// The background picture, 1296 x 486, drawn at half size.
const char* const temp2 = BrevaneArtwork::background_png;
const int temp2Size = BrevaneArtwork::background_pngSize;

// "1.0" from the version code: major and minor only.
juce::String shortVersion()
{
    return juce::String ((JucePlugin_VersionCode >> 16) & 0xff) + "." + juce::String ((JucePlugin_VersionCode >> 8) & 0xff);
}
} // namespace

BrevaneAudioProcessorEditor::BrevaneAudioProcessorEditor (BrevaneAudioProcessor& p) :
    juce::AudioProcessorEditor (p),
    processorRef (p),
    wideSlider (p.amountParam),
    aboutButton (juce::String())
{
    backgroundImage = brevane::pictureLoader() (temp2, temp2Size);

    // Every default font, the paint context's initial one included, must resolve to the theme's
    // typeface: forget what the cache knew, install the theme, then resolve the default once.
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf.get());
    juce::Font().getTypefacePtr();

    setSize (648, 243);
    aboutScreen.setBounds (0, 0, getWidth(), getHeight());

    addAndMakeVisible (aboutButton);
    aboutButton.addListener (this);
    aboutButton.setBounds (25, 30, 129, 35);

    wideSlider.setBounds (9, 76, 630, 134);
    addAndMakeVisible (wideSlider);
    listenAtTopLevel();
}

BrevaneAudioProcessorEditor::~BrevaneAudioProcessorEditor()
{
    if (keyHost != nullptr)
        keyHost->removeKeyListener (&tabIntoControl);
}

void BrevaneAudioProcessorEditor::parentHierarchyChanged() { listenAtTopLevel(); }

void BrevaneAudioProcessorEditor::listenAtTopLevel()
{
    auto* top = getTopLevelComponent();
    if (top == keyHost.getComponent())
        return;
    if (keyHost != nullptr)
        keyHost->removeKeyListener (&tabIntoControl);
    keyHost = top;
    top->addKeyListener (&tabIntoControl);
}

bool BrevaneAudioProcessorEditor::TabIntoControl::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (! key.isKeyCode (juce::KeyPress::tabKey) || editor.aboutScreen.getParentComponent() != nullptr
        || ! editor.wideSlider.isShowing())
        return false;
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused->getParentComponent() != nullptr)
        return false; // the framework's own Tab order applies
    editor.wideSlider.focusFromKeyboard();
    return true;
}

void BrevaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    if (backgroundImage.isValid())
        drawBackground (g);

    g.setColour (juce::Colour (0xff8591ab));
    g.drawText ("v" + shortVersion(),
                juce::Rectangle<float> (static_cast<float> (getWidth() - 313), static_cast<float> (getHeight() - 28),
                                        300.0f, 16.0f),
                juce::Justification::right, true);
}

// The picture is drawn at half size over the black fill. On a display with a whole-number scale the
// result is kept as an opaque copy at that scale, so later paints copy pixels instead of resampling
// and blending the picture each time (most of a full repaint otherwise); other scales draw directly.
void BrevaneAudioProcessorEditor::drawBackground (juce::Graphics& g)
{
    const auto halfSize = juce::AffineTransform::scale (0.5f);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (scale < 1.0f || scale > 4.0f || scale != std::floor (scale))
    {
        g.drawImageTransformed (backgroundImage, halfSize);
        return;
    }

    const int width = juce::roundToInt (static_cast<float> (getWidth()) * scale);
    const int height = juce::roundToInt (static_cast<float> (getHeight()) * scale);
    if (scaledBackground.getWidth() != width || scaledBackground.getHeight() != height)
    {
        scaledBackground = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics copy (scaledBackground);
        copy.addTransform (juce::AffineTransform::scale (scale));
        copy.fillAll (juce::Colours::black);
        copy.drawImageTransformed (backgroundImage, halfSize);
    }
    g.drawImageTransformed (scaledBackground, juce::AffineTransform::scale (1.0f / scale));
}

void BrevaneAudioProcessorEditor::resized() {}

// The whole window stands for the one parameter, for hosts' modifier-click handling.
int BrevaneAudioProcessorEditor::getControlParameterIndex (juce::Component&) { return 0; }

void BrevaneAudioProcessorEditor::buttonClicked (juce::Button*)
{
    aboutScreen.setAlwaysOnTop (true);
    aboutScreen.setVisible (true);
    addChildComponent (aboutScreen, -1);
}
