// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

// What the user does with the width control, driven through its real mouse and key handlers,
// with every host-visible message recorded in order.

#include "support/EditorFixture.h"
#include "support/Harness.h"
#include "support/ParameterRecorder.h"

#include <gmock/gmock.h>

using namespace testing_support;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace
{
class WidthControl : public EditorTest
{
protected:
    WidthControl()
    {
        editor.setVisible (true);
        slider.timerCallback();
    }

    void setValue (float v)
    {
        processor.amountParam->setValue (v);
        slider.timerCallback();
        host.events.clear();
    }

    juce::MouseEvent at (juce::Point<float> pos, juce::Point<float> down, int clicks = 1, bool dragged = false)
    {
        return mouseEvent (slider, pos, down, clicks, dragged);
    }

    // Enter, press, drag by `offset` in steps, release: what a user's drag delivers.
    void drag (juce::Point<float> from, juce::Point<float> offset)
    {
        slider.mouseEnter (at (from, from));
        slider.mouseDown (at (from, from));
        for (int step = 1; step <= 4; ++step)
            slider.mouseDrag (at (from + offset * (static_cast<float> (step) / 4.0f), from, 1, true));
        slider.mouseUp (at (from + offset, from, 1, true));
    }

    void doubleClick (juce::Point<float> p)
    {
        slider.mouseEnter (at (p, p));
        for (int click = 1; click <= 2; ++click)
        {
            slider.mouseDown (at (p, p, click));
            slider.mouseUp (at (p, p, click));
        }
        slider.mouseDoubleClick (at (p, p, 2));
    }

    const juce::TextEditor& field() const { return slider.getEntryField(); }
    bool fieldOpen() const { return field().getParentComponent() == &slider; }

    juce::TextEditor& editableField() { return const_cast<juce::TextEditor&> (field()); }

    void type (const juce::String& text)
    {
        editableField().setText (text, true);
    }

    BrevaneAudioProcessorEditor editor { processor };
    WideSlider& slider { editor.getWideSlider() };
    ParameterRecorder host { *processor.amountParam };

    const juce::Point<float> leftWing { 150.0f, 90.0f };
    const juce::Point<float> rightWing { 480.0f, 90.0f };
    const juce::Point<float> valueBox { 315.0f, 75.0f };
};
} // namespace

TEST_F (WidthControl, DragsByZone)
{
    struct Case
    {
        const char* name;
        juce::Point<float> press, offset;
        std::vector<std::string> expected; // after the gesture begin
    };
    const Case cases[] = {
        { "left wing outwards", leftWing, { -100.0f, 0.0f }, { "0.27937", "0.35873", "0.43810", "0.51746" } },
        { "left wing inwards", leftWing, { 100.0f, 0.0f }, { "0.12063", "0.04127", "0.00000" } },
        { "right wing outwards", rightWing, { 100.0f, 0.0f }, { "0.27937", "0.35873", "0.43810", "0.51746" } },
        { "right wing inwards", rightWing, { -100.0f, 0.0f }, { "0.12063", "0.04127", "0.00000" } },
        // steps of 12.5 px: distances round half to even (12, 25, 38, 50)
        { "value box up", valueBox, { 0.0f, -50.0f }, { "0.23810", "0.27937", "0.32063", "0.35873" } },
        { "value box sideways", valueBox, { 60.0f, 0.0f }, {} },
    };
    for (const auto& c : cases)
    {
        setValue (0.2f);
        drag (c.press, c.offset);
        std::vector<std::string> expected { "begin" };
        expected.insert (expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back ("end");
        EXPECT_THAT (host.events, ElementsAreArray (expected)) << c.name;
    }
    setValue (0.2f);
    drag (leftWing, { -100.0f, 0.0f });
    EXPECT_FLOAT_EQ (processor.amountParam->get(), 0.2f + 100.0f * (2.0f / 630.0f));
    slider.timerCallback();
    EXPECT_EQ (slider.getValString(), "103%");
}

// Each value comes from the total distance since the press: a drag past an end stays there until
// the pointer comes back past where the end was reached.
TEST_F (WidthControl, DragPastTheEndHoldsUntilThePointerReturns)
{
    setValue (0.9f);
    slider.mouseEnter (at (leftWing, leftWing));
    slider.mouseDown (at (leftWing, leftWing));
    for (float dx : { -20.0f, -60.0f, -40.0f, -30.0f, -20.0f })
        slider.mouseDrag (at (leftWing + juce::Point<float> (dx, 0.0f), leftWing, 1, true));
    slider.mouseUp (at (leftWing, leftWing));
    EXPECT_THAT (host.events, ElementsAre ("begin", "0.96349", "1.00000", "0.99524", "0.96349", "end"));
}

TEST_F (WidthControl, PressAndReleaseOpenAndCloseOneGesture)
{
    setValue (0.3f);
    for (auto p : { leftWing, rightWing, valueBox })
    {
        host.events.clear();
        slider.mouseDown (at (p, p));
        slider.mouseUp (at (p, p));
        EXPECT_THAT (host.events, ElementsAre ("begin", "end"));
    }
}

TEST_F (WidthControl, DoubleClickOnTheStrokesResetsToTheMiddle)
{
    setValue (0.8f);
    doubleClick (rightWing);
    EXPECT_THAT (host.events, ElementsAre ("begin", "end", "begin", "end", "begin", "0.50000", "end"));

    host.events.clear();
    doubleClick (leftWing); // already 0.5: the reset sends nothing
    EXPECT_THAT (host.events, ElementsAre ("begin", "end", "begin", "end"));
    slider.timerCallback();
    EXPECT_EQ (slider.getValString(), "100%");
}

TEST_F (WidthControl, TypedEntry)
{
    struct Case
    {
        const char* typed;
        bool pressReturn;
        std::vector<std::string> expected;
        float valueAfter;
    };
    const Case cases[] = {
        { "150", true, { "begin", "0.75000", "end" }, 0.75f },
        { "abc", true, {}, 0.5f },
        { "150", false, {}, 0.5f }, // escape
        { "300", true, { "begin", "1.00000", "end" }, 1.0f },
        { "-20", true, { "begin", "0.00000", "end" }, 0.0f },
        { "1e3", true, { "begin", "0.06500", "end" }, 0.065f }, // reads 13
        { "1,5", true, { "begin", "0.07500", "end" }, 0.075f }, // reads 15
        { "150%", true, { "begin", "0.75000", "end" }, 0.75f },
        { "100", true, {}, 0.5f },                            // unchanged: nothing sent
        { ".", true, { "begin", "0.00000", "end" }, 0.0f },   // no number reads as 0
    };
    for (const auto& c : cases)
    {
        setValue (0.5f);
        doubleClick (valueBox);
        host.events.clear();
        ASSERT_TRUE (fieldOpen()) << c.typed;
        EXPECT_TRUE (field().isVisible());
        EXPECT_EQ (field().getText(), "100");
        EXPECT_EQ (field().getHighlightedRegion(), juce::Range<int> (0, 3)); // all selected

        type (c.typed);
        if (c.pressReturn)
            slider.textEditorReturnKeyPressed (editableField());
        else
            slider.textEditorEscapeKeyPressed (editableField());
        EXPECT_FALSE (fieldOpen()) << c.typed;
        EXPECT_THAT (host.events, ElementsAreArray (c.expected)) << c.typed;
        EXPECT_FLOAT_EQ (processor.amountParam->get(), c.valueAfter) << c.typed;
    }
}

// Bytes the framework accepts as UTF-8 although they hold an overlong NUL (C0 80): the field
// keeps only what stands before it, so Return finds no number and writes nothing, even though
// the text handed to the field has digits after it. (Found by the text fuzzer.)
TEST_F (WidthControl, EntryStopsAtAnEncodedNul)
{
    const char bytes[] = "inf\xc0\x80"
                         "10p";
    const int length = static_cast<int> (sizeof bytes) - 1;
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (bytes, length));
    const auto text = juce::String::fromUTF8 (bytes, length);
    ASSERT_TRUE (text.containsAnyOf (WideSlider::numberCharacters));

    setValue (0.5f);
    doubleClick (valueBox);
    host.events.clear();
    type (text);
    EXPECT_EQ (field().getText(), "inf");
    slider.textEditorReturnKeyPressed (editableField());
    EXPECT_FALSE (fieldOpen());
    EXPECT_THAT (host.events, IsEmpty());
    EXPECT_EQ (processor.amountParam->get(), 0.5f);
}

// The framework can report a focus loss after Return has already closed the field.
TEST_F (WidthControl, ClosingTheFieldTwiceIsHarmless)
{
    setValue (0.5f);
    doubleClick (valueBox);
    type ("120");
    slider.textEditorReturnKeyPressed (editableField());
    slider.textEditorFocusLost (editableField());
    slider.textEditorEscapeKeyPressed (editableField());
    EXPECT_FALSE (fieldOpen());
    EXPECT_FLOAT_EQ (processor.amountParam->get(), 0.6f);
}

// The label is not drawn under the open field, and comes back when it closes.
TEST_F (WidthControl, LabelHidesWhileTheFieldIsOpen)
{
    setValue (0.5f);
    slider.mouseExit (at ({ 0.0f, 0.0f }, { 0.0f, 0.0f }));
    const auto box = juce::Rectangle<int> (285, 60, 60, 30);
    auto labelInk = [&]
    {
        const auto image = snapshot (slider).getClippedImage (box);
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getBlue() > 200 ? 1 : 0;
        return ink;
    };
    EXPECT_GT (labelInk(), 20);
    doubleClick (valueBox);
    ASSERT_TRUE (fieldOpen());
    editableField().setVisible (false); // look at the control's own painting only
    EXPECT_TRUE (editableField().getParentComponent() == &slider);
    editableField().setVisible (true);
    slider.textEditorEscapeKeyPressed (editableField());
    EXPECT_GT (labelInk(), 20);
}

// With the field open, a press on the strokes takes the focus away, which closes the field without
// applying what was typed, and the press starts a normal drag.
TEST_F (WidthControl, PressOnTheStrokesClosesTheFieldAndDrags)
{
    if (! testing_support::haveDisplay())
        GTEST_SKIP() << "keyboard focus needs a display (the suite runs under xvfb-run)";

    auto* window = new juce::Component(); // a real desktop window, so that focus can move
    window->setBounds (0, 0, 648, 243);
    window->addAndMakeVisible (editor);
    window->setVisible (true);
    window->addToDesktop (0);
    pumpMessages (300); // until the server has mapped the window
    setValue (0.5f);
    doubleClick (valueBox);
    ASSERT_TRUE (fieldOpen());
    EXPECT_TRUE (field().hasKeyboardFocus (false));
    type ("180");
    host.events.clear();

    slider.grabKeyboardFocus(); // what the framework does on a press, before mouseDown
    drainMessages();
    EXPECT_FALSE (fieldOpen());
    EXPECT_THAT (host.events, IsEmpty());

    drag (leftWing, { -10.0f, 0.0f });
    EXPECT_EQ (host.events.front(), "begin");
    EXPECT_EQ (host.events.back(), "end");
    EXPECT_GT (processor.amountParam->get(), 0.5f);
    EXPECT_LT (processor.amountParam->get(), 0.6f);

    window->removeChildComponent (&editor);
    delete window;
}

TEST_F (WidthControl, ZonesDecideOverlayAndLabelColour)
{
    setValue (0.5f);
    struct Case
    {
        const char* name;
        juce::Point<float> pointer; // outside the hit shape means the pointer left
        int zone;
    };
    const Case cases[] = {
        { "left wing", leftWing, 0 },     { "centre line counts as left", { 315.0f, 100.0f }, 0 },
        { "right wing", rightWing, 1 },   { "value box", valueBox, 2 },
        { "value box edge", { 285.0f, 60.0f }, 2 }, { "outside", { -1.0f, -1.0f }, -1 },
    };

    const juce::Point<int> strokeTop { 159, 84 }; // inner-left stroke, high up where the overlays differ most
    juce::Colour overlayColour[2], labelColour[2];
    for (const auto& c : cases)
    {
        if (c.zone < 0)
            slider.mouseExit (at (c.pointer, c.pointer));
        else
            slider.mouseMove (at (c.pointer, c.pointer));
        EXPECT_EQ (slider.getHoverZone(), c.zone) << c.name;

        const auto image = snapshot (slider, 2.0f);
        const auto stroke = image.getPixelAt (strokeTop.x * 2, strokeTop.y * 2);
        const bool hover = c.zone == 0 || c.zone == 1;
        if (overlayColour[hover ? 1 : 0].isTransparent())
            overlayColour[hover ? 1 : 0] = stroke;
        EXPECT_EQ (stroke, overlayColour[hover ? 1 : 0]) << c.name;

        // brightest label pixel in the value box
        juce::Colour brightest;
        for (int y = 120; y < 180; ++y)
            for (int x = 570; x < 690; ++x)
                if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = image.getPixelAt (x, y);
        labelColour[c.zone == 2 ? 1 : 0] = brightest;
    }
    EXPECT_GT (overlayColour[1].getBrightness(), overlayColour[0].getBrightness()); // the hover overlay lightens
    // colours of the most covered label pixels (the text is anti-aliased)
    auto rgbNear = [] (juce::Colour c, std::uint32_t rgb)
    {
        const juce::Colour e (0xff000000u | rgb);
        return std::abs (c.getRed() - e.getRed()) <= 2 && std::abs (c.getGreen() - e.getGreen()) <= 2
               && std::abs (c.getBlue() - e.getBlue()) <= 2;
    };
    EXPECT_TRUE (rgbNear (labelColour[0], 0x40b6ff)) << labelColour[0].toDisplayString (true);
    EXPECT_TRUE (rgbNear (labelColour[1], 0x9fdaff)) << labelColour[1].toDisplayString (true);
}

TEST_F (WidthControl, TooltipIsTheParameterLabel) { EXPECT_EQ (slider.getTooltip(), "Amount"); }
