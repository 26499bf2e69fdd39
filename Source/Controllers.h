// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "QuonParamTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brevane
{
// Decodes an embedded picture (through the framework's image cache, keyed by the bytes' address);
// a null image if it cannot be decoded. Tests replace it to show what a broken picture does.
std::function<juce::Image (const void* data, int size)>& pictureLoader();
} // namespace brevane

// The width control: a bow-tie of 88 diagonal strokes, lit outwards from the centre as the value
// grows, with a value box in the middle. It writes the parameter through its notifying setters and
// learns of every change, its own included, only through its timer. Once focused it takes a
// slider's keys, and it reports itself to screen readers as a slider with the label's text.
class WideSlider : public juce::Component,
                   public juce::Timer,
                   public juce::TextEditor::Listener,
                   public juce::TooltipClient
{
public:
    explicit WideSlider (QuonParamFloat* parameter);
    ~WideSlider() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getTooltip() override;

    virtual juce::String getValString();
    virtual float stringToVal (juce::String text);

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void timerCallback() override;

    bool keyPressed (const juce::KeyPress&) override;
    // Takes the focus as Tab gives it, ring shown, where the framework cannot move it by Tab.
    void focusFromKeyboard();
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // What one key press moves: 1 and 10 on the label's percent scale, which shows twice the value.
    static constexpr double smallStep = 0.005;
    static constexpr double largeStep = 0.05;

    // Characters a typed or shown value may keep; Return writes only when the field holds one.
    static constexpr const char* numberCharacters = "-01234567890.";

    void makePaths();

    // Read-only views for the editor's tests.
    float getShownValue() const noexcept { return curVal; }
    int getHoverZone() const noexcept { return hoverZone; }
    const juce::TextEditor& getEntryField() const noexcept { return textEditor; }

private:
    class AccessibleValue;

    void updateZone (const juce::MouseEvent&);
    void placeEdges();
    void openEntry();
    void closeEntry();
    void writeLimited (double v);
    void writeTyped (const juce::String& text);

    float curVal = -1.0f;
    float dragStartVal = 0.0f;

    juce::Path innerLeftPath, outerLeftPath, innerRightPath, outerRightPath;
    juce::Path hitPath;

    juce::ColourGradient innerLeftGrad, outerLeftGrad, innerRightGrad, outerRightGrad;
    juce::ColourGradient shadeGrad, hoverGrad;

    juce::PathStrokeType strokeType { 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    int hoverZone = -1; // -1 outside, 0 left wing, 1 right wing, 2 value box
    float minVal = 0.0f;
    float maxVal = 1.0f;

    QuonParamFloat* param;
    juce::TextEditor textEditor;

    // Whether the focus ring shows: the focus came by Tab or a key was used, and no mouse press since.
    bool keyboardFocusShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WideSlider)
};

// The about overlay: the credits picture over the whole window. A click on the web-address box
// opens the maker's site; a click anywhere else closes the overlay.
class AboutScreen : public juce::Component, public juce::Button::Listener
{
public:
    AboutScreen();
    ~AboutScreen() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    // How the link is opened; tests replace it so that no browser starts.
    static std::function<void (const juce::URL&)>& linkOpener();

private:
    juce::ImageButton linkButton;
    juce::ImageButton closeButton;
    juce::Image aboutImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutScreen)
};
