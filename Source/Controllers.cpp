// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Controllers.h"

#include "BrevaneArtwork.h"
#include "WideSliderGeometry.h"

namespace
{
// The about picture, 1296 x 486, drawn at half size.
const char* const temp1 = BrevaneArtwork::about_png;
const int temp1Size = BrevaneArtwork::about_pngSize;

const juce::Colour darkStroke (0xff354657);
const juce::Colour litInner (0xff40b6ff);
const juce::Colour litOuter (0xffaee0ff);
const juce::Colour labelColour (0xff40b6ff);
const juce::Colour focusRing (0x6640b6ff); // the lit colour, faint: the page draws the same ring

// The label: twice the value, in percent.
juce::String labelText (float value) { return juce::String (juce::roundToInt (value * 200.0f)) + "%"; }

// Screen readers read the control as a slider named after the parameter, with the label's text.
class SliderAccessibility : public juce::AccessibilityHandler
{
public:
    SliderAccessibility (WideSlider& slider, std::unique_ptr<juce::AccessibilityValueInterface> value) :
        juce::AccessibilityHandler (slider, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                    Interfaces { std::move (value) }),
        owner (slider)
    {
    }

    juce::String getTitle() const override { return owner.getTooltip(); }
    juce::String getHelp() const override
    {
        return "Drag a wing outwards to widen, or the value up and down; double-click to return to 100%. "
               "Keys: arrows move it by 1%, Page Up and Page Down (or Shift with an arrow) by 10%, "
               "Home goes to 0% and End to 200%; Return types a value.";
    }

private:
    WideSlider& owner;
};

juce::ColourGradient twoStop (juce::Colour from, juce::Colour to)
{
    return juce::ColourGradient (from, 0.0f, 0.0f, to, 0.0f, 1.0f, false);
}

void addStrokes (juce::Path& path, const brevane::geometry::StrokeSet& strokes)
{
    for (const auto& s : strokes)
    {
        path.startNewSubPath (s.start.x, s.start.y);
        path.lineTo (s.end.x, s.end.y);
    }
}
} // namespace

std::function<juce::Image (const void*, int)>& brevane::pictureLoader()
{
    static std::function<juce::Image (const void*, int)> loader = [] (const void* data, int size)
    { return juce::ImageCache::getFromMemory (data, size); };
    return loader;
}

//==============================================================================
WideSlider::WideSlider (QuonParamFloat* parameter) :
    innerLeftGrad (twoStop (darkStroke, litInner)),
    outerLeftGrad (twoStop (darkStroke, litOuter)),
    innerRightGrad (innerLeftGrad),
    outerRightGrad (outerLeftGrad),
    shadeGrad (twoStop (juce::Colour (0x00000000), juce::Colour (0x22000000))),
    hoverGrad (twoStop (juce::Colour (0x22ffffff), juce::Colour (0x00ffffff))),
    param (parameter),
    textEditor (juce::String(), 0)
{
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    startTimer (33);
    textEditor.addListener (this);
    textEditor.setColour (juce::TextEditor::textColourId, labelColour);
    textEditor.setColour (juce::TextEditor::highlightColourId, labelColour);
    makePaths();
}

WideSlider::~WideSlider() = default;

void WideSlider::makePaths()
{
    namespace g = brevane::geometry;
    addStrokes (innerLeftPath, g::innerLeftStrokes);
    addStrokes (outerLeftPath, g::outerLeftStrokes);
    addStrokes (innerRightPath, g::innerRightStrokes);
    addStrokes (outerRightPath, g::outerRightStrokes);

    hitPath.startNewSubPath (g::hitOutline[0].x, g::hitOutline[0].y);
    for (size_t i = 1; i < g::hitOutline.size(); ++i)
        hitPath.lineTo (g::hitOutline[i].x, g::hitOutline[i].y);
    hitPath.closeSubPath();

    // Outline the strokes once; painting then only fills ready shapes.
    for (auto* path : { &innerLeftPath, &outerLeftPath, &innerRightPath, &outerRightPath })
        strokeType.createStrokedPath (*path, *path, juce::AffineTransform(), 1.0f);
}

// The value reaches the picture only through where four colour edges stand.
void WideSlider::placeEdges()
{
    const float c = static_cast<float> (getWidth()) * 0.5f;
    const auto k = static_cast<float> (static_cast<double> (c) * 1.04);
    const float d = k * curVal;
    const float band = 4.0f / 3.0f;

    innerLeftGrad.point1.x = c - d;
    innerLeftGrad.point2.x = (c - d) + band;
    outerLeftGrad.point1.x = (c - d) - 8.0f;
    outerLeftGrad.point2.x = ((c - d) + band) - 8.0f;
    innerRightGrad.point1.x = c + d;
    innerRightGrad.point2.x = (c + d) - band;
    outerRightGrad.point1.x = (c + d) + 8.0f;
    outerRightGrad.point2.x = ((c + d) + 8.0f) - band;
}

void WideSlider::resized()
{
    for (auto* grad : { &innerLeftGrad, &outerLeftGrad, &innerRightGrad, &outerRightGrad })
    {
        grad->point1.y = 50.0f;
        grad->point2.y = 51.0f;
    }
    shadeGrad.point2.y = static_cast<float> (getHeight());
    hoverGrad.point2.y = static_cast<float> (getHeight());

    textEditor.setBounds ((getWidth() - 60) / 2, (getHeight() - 30) / 2 + 8, 60, 30);
    textEditor.setFont (juce::Font (18.0f));
    textEditor.setJustification (juce::Justification::centred);

    placeEdges();
}

void WideSlider::paint (juce::Graphics& g)
{
    const std::pair<const juce::ColourGradient*, const juce::Path*> fills[] = {
        { &innerLeftGrad, &innerLeftPath },
        { &outerLeftGrad, &outerLeftPath },
        { &innerRightGrad, &innerRightPath },
        { &outerRightGrad, &outerRightPath },
    };
    for (const auto& [grad, path] : fills)
    {
        g.setGradientFill (*grad);
        g.fillPath (*path);
    }

    g.setGradientFill (hoverZone == 0 || hoverZone == 1 ? hoverGrad : shadeGrad);
    for (const auto& fill : fills)
        g.fillPath (*fill.second);

    // Along the edges of the channel the control covers, clear of every stroke.
    if (keyboardFocusShown && hasKeyboardFocus (false))
    {
        g.setColour (focusRing);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
    }

    if (textEditor.isShowing())
        return;

    g.setColour (hoverZone == 2 ? labelColour.brighter (1.0f) : labelColour);
    g.setFont (18.0f);
    g.drawText (getValString(), textEditor.getBounds().toFloat(), juce::Justification::centred, true);
}

bool WideSlider::hitTest (int x, int y) { return hitPath.contains (static_cast<float> (x), static_cast<float> (y)); }

juce::String WideSlider::getValString() { return labelText (curVal); }

void WideSlider::timerCallback()
{
    const float v = param->get();
    if (v == curVal)
        return;
    curVal = v;
    placeEdges();
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

//==============================================================================
void WideSlider::updateZone (const juce::MouseEvent& e)
{
    hoverZone = e.x > getWidth() / 2 ? 1 : 0;
    if (textEditor.getBounds().contains (e.getPosition()))
        hoverZone = 2;
    repaint();
}

void WideSlider::mouseMove (const juce::MouseEvent& e) { updateZone (e); }
void WideSlider::mouseEnter (const juce::MouseEvent& e) { updateZone (e); }

void WideSlider::mouseExit (const juce::MouseEvent&)
{
    hoverZone = -1;
    repaint();
}

void WideSlider::mouseDown (const juce::MouseEvent&)
{
    keyboardFocusShown = false;
    dragStartVal = param->get();
    param->beginChangeGesture();
}

// Each value comes from the total distance since the press, so a drag past an end of the range
// stays there until the pointer comes back past the point where the end was reached.
void WideSlider::mouseDrag (const juce::MouseEvent& e)
{
    const float s = 2.0f / static_cast<float> (getWidth());
    const auto dx = static_cast<float> (e.getDistanceFromDragStartX());
    const auto dy = static_cast<float> (e.getDistanceFromDragStartY());

    float v;
    switch (hoverZone)
    {
        case 0: v = dragStartVal - s * dx; break; // outwards to the left widens
        case 1: v = dragStartVal + s * dx; break;
        case 2: v = dragStartVal - s * dy; break; // upwards widens
        default: return;
    }
    param->setAndNotify (juce::jmax (minVal, juce::jmin (v, maxVal)));
}

void WideSlider::mouseUp (const juce::MouseEvent&) { param->endChangeGesture(); }

void WideSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (textEditor.getBounds().contains (e.getPosition()))
        openEntry();
    else
        param->setAndNotifyOnce (0.5f);
}

juce::String WideSlider::getTooltip() { return param->label; }

//==============================================================================
void WideSlider::openEntry()
{
    textEditor.setVisible (true);
    addChildComponent (textEditor);
    textEditor.setText (getValString().retainCharacters (numberCharacters), true);
    textEditor.grabKeyboardFocus();
    textEditor.selectAll();
    repaint();
}

// The framework may deliver a focus loss after the field is already gone: removing a component
// that is not a child does nothing.
void WideSlider::closeEntry() { removeChildComponent (&textEditor); }

float WideSlider::stringToVal (juce::String text)
{
    // typed in the label's percent units, which show twice the value
    const auto typed = static_cast<float> (quon::readLeadingNumber (text)); // as getFloatValue reads it
    return static_cast<float> (static_cast<double> (typed) * 0.005);
}

// One complete host gesture, or nothing when the limited value is the current one.
void WideSlider::writeLimited (double v)
{
    param->setAndNotifyOnce (v < minVal ? minVal : (v > maxVal ? maxVal : static_cast<float> (v)));
}

void WideSlider::writeTyped (const juce::String& text)
{
    const auto typed = text.retainCharacters (numberCharacters);
    if (typed.isNotEmpty())
        writeLimited (static_cast<double> (stringToVal (typed)));
}

// Return and Escape hand the focus back to the control after keyboard use: its ring shows.
void WideSlider::textEditorReturnKeyPressed (juce::TextEditor&)
{
    writeTyped (textEditor.getText());
    keyboardFocusShown = true;
    closeEntry();
}

void WideSlider::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    keyboardFocusShown = true;
    closeEntry();
}
void WideSlider::textEditorFocusLost (juce::TextEditor&) { closeEntry(); }

//==============================================================================
// A slider's keys: each press is its own host gesture, from the parameter's current value, so a
// key after a host's change starts from what the host set. Shortcuts with Ctrl or Alt are left to
// the host.
bool WideSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const double arrow = mods.isShiftDown() ? largeStep : smallStep;
    const double now = param->get();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        writeLimited (now + arrow);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        writeLimited (now - arrow);
    else if (code == juce::KeyPress::pageUpKey)
        writeLimited (now + largeStep);
    else if (code == juce::KeyPress::pageDownKey)
        writeLimited (now - largeStep);
    else if (code == juce::KeyPress::homeKey)
        writeLimited (minVal);
    else if (code == juce::KeyPress::endKey)
        writeLimited (maxVal);
    else if (code == juce::KeyPress::returnKey)
        openEntry();
    else
        return false;

    if (! keyboardFocusShown)
    {
        keyboardFocusShown = true;
        repaint();
    }
    return true;
}

// The ring is for keyboard users: focus by Tab shows it, focus by a click hides it, and a focus
// handed back directly (the entry field closing) keeps what the user last did.
void WideSlider::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByTabKey)
        keyboardFocusShown = true;
    else if (cause == focusChangedByMouseClick)
        keyboardFocusShown = false;
    repaint();
}

void WideSlider::focusLost (FocusChangeType) { repaint(); }

void WideSlider::focusFromKeyboard()
{
    keyboardFocusShown = true;
    grabKeyboardFocus();
    repaint();
}

// The value in the label's percent units, as the page reports it (0 to 200, steps of 1).
class WideSlider::AccessibleValue : public juce::AccessibilityValueInterface
{
public:
    explicit AccessibleValue (WideSlider& s) : slider (s) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return static_cast<double> (slider.param->get()) * 200.0; }
    juce::String getCurrentValueAsString() const override { return labelText (slider.param->get()); }
    void setValue (double percent) override { slider.writeLimited (percent * 0.005); }
    void setValueAsString (const juce::String& text) override { slider.writeTyped (text); }
    AccessibleValueRange getRange() const override
    {
        return { { static_cast<double> (slider.minVal) * 200.0, static_cast<double> (slider.maxVal) * 200.0 },
                 smallStep * 200.0 };
    }

private:
    WideSlider& slider;
};

std::unique_ptr<juce::AccessibilityHandler> WideSlider::createAccessibilityHandler()
{
    return std::make_unique<SliderAccessibility> (*this, std::make_unique<AccessibleValue> (*this));
}

//==============================================================================
AboutScreen::AboutScreen() : linkButton (juce::String()), closeButton (juce::String())
{
    aboutImage = brevane::pictureLoader() (temp1, temp1Size);
    addAndMakeVisible (closeButton);
    addAndMakeVisible (linkButton); // in front: it takes the clicks inside its box
    closeButton.addListener (this);
    linkButton.addListener (this);
}

AboutScreen::~AboutScreen() = default;

void AboutScreen::paint (juce::Graphics& g)
{
    if (aboutImage.isValid())
        g.drawImageTransformed (aboutImage, juce::AffineTransform::scale (0.5f));
}

void AboutScreen::resized()
{
    closeButton.setBounds (getLocalBounds());
    linkButton.setBounds (248, 188, 152, 28);
}

std::function<void (const juce::URL&)>& AboutScreen::linkOpener()
{
    static std::function<void (const juce::URL&)> opener = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return opener;
}

void AboutScreen::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
        return;
    }
    linkOpener() (juce::URL (JucePlugin_ManufacturerWebsite));
}
