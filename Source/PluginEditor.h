// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Controllers.h"
#include "PluginProcessor.h"
#include "quonLnF.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrevaneAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Button::Listener
{
public:
    explicit BrevaneAudioProcessorEditor (BrevaneAudioProcessor&);
    ~BrevaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    int getControlParameterIndex (juce::Component&) override;
    void buttonClicked (juce::Button*) override;
    void parentHierarchyChanged() override;

    // For the editor's tests.
    WideSlider& getWideSlider() noexcept { return wideSlider; }
    juce::Button& getAboutButton() noexcept { return aboutButton; }
    AboutScreen& getAboutScreen() noexcept { return aboutScreen; }
    QuonLnF& getTheme() const noexcept { return *lnf; }

private:
    // Tab while the window's own frame holds the focus (nothing inside it has it) goes to the width
    // control: the framework moves the focus by Tab only from a focused child to its siblings.
    struct TabIntoControl : juce::KeyListener
    {
        explicit TabIntoControl (BrevaneAudioProcessorEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        BrevaneAudioProcessorEditor& editor;
    };

    void drawBackground (juce::Graphics&);
    void listenAtTopLevel();

    [[maybe_unused]] BrevaneAudioProcessor& processorRef; // kept, not used after construction
    // First: the theme must exist before every component and outlive them all.
    juce::SharedResourcePointer<QuonLnF> lnf;
    WideSlider wideSlider;
    juce::Image backgroundImage;
    juce::Image scaledBackground; // backgroundImage as last drawn at a whole-number display scale
    juce::ImageButton aboutButton;
    AboutScreen aboutScreen;
    TabIntoControl tabIntoControl { *this };
    juce::Component::SafePointer<juce::Component> keyHost; // where tabIntoControl listens

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevaneAudioProcessorEditor)
};
