// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

// The width control from the keyboard and through the accessibility interface, in a real desktop
// window (focus and accessibility need one): keys go through the window's peer to the focused
// component, as the system delivers them, and every host-visible message is recorded in order.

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
class WidthControlKeys : public EditorTest
{
protected:
    void SetUp() override
    {
        if (! haveDisplay())
            GTEST_SKIP() << "keyboard focus and accessibility need a display (the suite runs under xvfb-run)";

        window = std::make_unique<juce::Component>();
        window->setBounds (0, 0, 648, 243);
        window->addAndMakeVisible (editor);
        window->setVisible (true);
        window->addToDesktop (0);
        pumpMessages (300); // until the server has mapped the window
        slider.timerCallback();
    }

    void TearDown() override
    {
        if (window != nullptr)
        {
            window->removeChildComponent (&editor);
            window.reset();
        }
        EditorTest::TearDown();
    }

    void setValue (float v)
    {
        processor.amountParam->setValue (v);
        slider.timerCallback();
        host.events.clear();
    }

    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return window->getPeer()->handleKeyPress (juce::KeyPress (keyCode, mods, 0));
    }

    // A left click as the system delivers it: press and release through the window.
    void click (juce::Point<float> inSlider)
    {
        auto* peer = window->getPeer();
        const auto p = inSlider + slider.getPosition().toFloat();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        send (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        send (juce::ModifierKeys());
        drainMessages();
    }

    // The ring's ink: pixels along the control's left and top edges, where no stroke is drawn.
    int ringPixels()
    {
        const auto image = snapshot (slider);
        int ink = 0;
        for (int y = 10; y < 124; ++y)
            ink += image.getPixelAt (1, y).getAlpha() > 0x40 ? 1 : 0;
        for (int x = 10; x < 620; ++x)
            ink += image.getPixelAt (x, 1).getAlpha() > 0x40 ? 1 : 0;
        return ink;
    }

    BrevaneAudioProcessorEditor editor { processor };
    WideSlider& slider { editor.getWideSlider() };
    ParameterRecorder host { *processor.amountParam };
    std::unique_ptr<juce::Component> window;

    const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
};
} // namespace

// Arrows move by 1 on the label's scale (0.005), Page keys and Shift with an arrow by 10 (0.05),
// Home and End go to the ends; each press is one gesture of its own, and none at an end.
TEST_F (WidthControlKeys, KeysMoveAmountOneGestureEach)
{
    using K = juce::KeyPress;
    struct Case
    {
        const char* name;
        float start;
        int key;
        juce::ModifierKeys mods;
        std::vector<std::string> expected;
        const char* label;
    };
    const Case cases[] = {
        { "up", 0.5f, K::upKey, {}, { "begin", "0.50500", "end" }, "101%" },
        { "right", 0.5f, K::rightKey, {}, { "begin", "0.50500", "end" }, "101%" },
        { "down", 0.5f, K::downKey, {}, { "begin", "0.49500", "end" }, "99%" },
        { "left", 0.5f, K::leftKey, {}, { "begin", "0.49500", "end" }, "99%" },
        { "shift up", 0.5f, K::upKey, shift, { "begin", "0.55000", "end" }, "110%" },
        { "shift left", 0.5f, K::leftKey, shift, { "begin", "0.45000", "end" }, "90%" },
        { "page up", 0.5f, K::pageUpKey, {}, { "begin", "0.55000", "end" }, "110%" },
        { "page down", 0.5f, K::pageDownKey, {}, { "begin", "0.45000", "end" }, "90%" },
        { "home goes to 0%", 0.5f, K::homeKey, {}, { "begin", "0.00000", "end" }, "0%" },
        { "end goes to 200%", 0.5f, K::endKey, {}, { "begin", "1.00000", "end" }, "200%" },
        { "page up near the top is limited", 0.98f, K::pageUpKey, {}, { "begin", "1.00000", "end" }, "200%" },
        { "page down near 0 is limited", 0.02f, K::pageDownKey, {}, { "begin", "0.00000", "end" }, "0%" },
        { "down at 0: nothing", 0.0f, K::downKey, {}, {}, "0%" },
        { "home at 0: nothing", 0.0f, K::homeKey, {}, {}, "0%" },
        { "up at the top: nothing", 1.0f, K::upKey, {}, {}, "200%" },
        { "end at the top: nothing", 1.0f, K::endKey, {}, {}, "200%" },
    };
    slider.grabKeyboardFocus();
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    for (const auto& c : cases)
    {
        setValue (c.start);
        EXPECT_TRUE (press (c.key, c.mods)) << c.name; // taken, even where nothing changes
        EXPECT_THAT (host.events, ElementsAreArray (c.expected)) << c.name;
        slider.timerCallback();
        EXPECT_EQ (slider.getValString(), c.label) << c.name;
    }

    // From where a drag or the host left it, not from a grid: 0.2 + 0.005.
    setValue (0.2f);
    press (K::upKey);
    EXPECT_EQ (processor.amountParam->get(), 0.205f);

    // Three presses, three gestures.
    setValue (0.5f);
    for (int i = 0; i < 3; ++i)
        press (K::upKey);
    EXPECT_THAT (host.events,
                 ElementsAre ("begin", "0.50500", "end", "begin", "0.51000", "end", "begin", "0.51500", "end"));
}

// Shortcuts with Ctrl, and keys a slider has no use for, go on to the host.
TEST_F (WidthControlKeys, OtherKeysAreLeftToTheHost)
{
    slider.grabKeyboardFocus();
    setValue (0.5f);
    EXPECT_FALSE (press (juce::KeyPress::upKey, ctrl));
    EXPECT_FALSE (press (juce::KeyPress::homeKey, ctrl));
    EXPECT_FALSE (press ('a'));
    EXPECT_FALSE (press (juce::KeyPress::escapeKey));
    EXPECT_THAT (host.events, IsEmpty());
    EXPECT_EQ (processor.amountParam->get(), 0.5f);
}

// Return on the focused control opens the entry field, as a double-click on the value does; its
// own Return writes the value and hands the focus back to the control.
TEST_F (WidthControlKeys, ReturnOpensTheEntryField)
{
    slider.grabKeyboardFocus();
    setValue (0.5f);
    ASSERT_TRUE (press (juce::KeyPress::returnKey));
    const auto& field = slider.getEntryField();
    ASSERT_EQ (field.getParentComponent(), &slider);
    EXPECT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_EQ (field.getText(), "100");
    EXPECT_EQ (field.getHighlightedRegion(), juce::Range<int> (0, 3));
    drainMessages(); // the field's own follow-up to the text it was given, before the user types

    for (auto c : juce::String ("150"))
        window->getPeer()->handleKeyPress (juce::KeyPress (static_cast<int> (c), {}, c));
    EXPECT_EQ (field.getText(), "150");
    press (juce::KeyPress::returnKey);
    drainMessages();
    EXPECT_EQ (field.getParentComponent(), nullptr);
    EXPECT_THAT (host.events, ElementsAre ("begin", "0.75000", "end"));
    EXPECT_TRUE (slider.hasKeyboardFocus (false));
    press (juce::KeyPress::downKey); // keys work again at once
    EXPECT_EQ (processor.amountParam->get(), 0.745f);
}

// The field's Return or Escape is keyboard use, however the field was opened: the focus comes back
// to the control with its ring; a click elsewhere closes the field without one.
TEST_F (WidthControlKeys, RingAfterTheEntryFieldFollowsTheLastInput)
{
    const juce::Point<float> valueBox { 315.0f, 75.0f };
    auto openByDoubleClick = [&]
    {
        click (valueBox);
        click (valueBox); // the framework sees the second click as a double-click
        ASSERT_EQ (slider.getEntryField().getParentComponent(), &slider);
        ASSERT_TRUE (slider.getEntryField().hasKeyboardFocus (false));
    };
    auto ringShown = [&]
    {
        const auto image = snapshot (slider);
        return image.getPixelAt (1, 67).getAlpha() > 0x40;
    };

    for (int closingKey : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        openByDoubleClick();
        press (closingKey);
        drainMessages();
        EXPECT_TRUE (slider.hasKeyboardFocus (false)) << closingKey;
        EXPECT_TRUE (ringShown()) << closingKey;
    }

    openByDoubleClick();
    click ({ 480.0f, 90.0f }); // a press on the strokes takes the focus from the field
    EXPECT_EQ (slider.getEntryField().getParentComponent(), nullptr);
    EXPECT_TRUE (slider.hasKeyboardFocus (false));
    EXPECT_FALSE (ringShown());
}

// The focus ring shows when the focus arrives by Tab or a key is used, not after a mouse click,
// and goes with the focus.
TEST_F (WidthControlKeys, FocusRingForTheKeyboardOnly)
{
#if defined(_WIN32)
    // Under Wine, with other tests' windows on the same display, a press sent through the peer can
    // be lost to another window; the ring's rules are platform-independent and checked elsewhere.
    GTEST_SKIP() << "mouse presses through the peer are unreliable under Wine";
#endif
    setValue (0.5f);
    EXPECT_EQ (ringPixels(), 0); // not focused

    editor.getAboutButton().grabKeyboardFocus();
    ASSERT_TRUE (press (juce::KeyPress::tabKey)); // from the about button to the control
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    const int ring = ringPixels();
    EXPECT_GT (ring, 600); // nearly the whole left and top edges
    const auto colour = slider.createComponentSnapshot (slider.getLocalBounds()).getPixelAt (1, 67);
    EXPECT_GT (colour.getBlue(), colour.getRed()); // the lit blue, faint
    EXPECT_LT (colour.getAlpha(), 0xff);

    click ({ 480.0f, 90.0f }); // a press on the right wing
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    EXPECT_EQ (ringPixels(), 0);
    EXPECT_THAT (host.events, ElementsAre ("begin", "end")); // the click's own gesture, nothing moved

    press (juce::KeyPress::upKey); // keyboard use brings it back
    EXPECT_EQ (ringPixels(), ring);

    press (juce::KeyPress::tabKey); // the focus moves on: no ring
    EXPECT_FALSE (slider.hasKeyboardFocus (false));
    EXPECT_EQ (ringPixels(), 0);

    // Tab while the window itself holds the focus, or nothing does: the framework has no sibling to
    // move to from there; the editor sends it to the control.
    for (bool windowFocused : { true, false })
    {
        window->setWantsKeyboardFocus (windowFocused);
        if (windowFocused)
            window->grabKeyboardFocus();
        else
            juce::Component::unfocusAllComponents();
        ASSERT_FALSE (slider.hasKeyboardFocus (false));
        EXPECT_TRUE (press (juce::KeyPress::tabKey)) << windowFocused;
        EXPECT_TRUE (slider.hasKeyboardFocus (false)) << windowFocused;
        EXPECT_EQ (ringPixels(), ring) << windowFocused;
        press (juce::KeyPress::tabKey); // on to the about button, by the framework's order
        EXPECT_TRUE (editor.getAboutButton().hasKeyboardFocus (false)) << windowFocused;
    }

    // Clicked first, then a key: the ring shows, and the mouse takes it away again.
    click ({ 150.0f, 90.0f });
    EXPECT_EQ (ringPixels(), 0);
    press (juce::KeyPress::leftKey);
    EXPECT_EQ (ringPixels(), ring);
    click ({ 150.0f, 90.0f });
    EXPECT_EQ (ringPixels(), 0);
}

// What a screen reader reads and sets: a slider named Amount whose value is the label's text.
TEST_F (WidthControlKeys, ReportsASliderWithTheLabelsText)
{
    setValue (0.5f);
    auto* handler = slider.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "Amount");
    EXPECT_TRUE (handler->getHelp().contains ("Home goes to 0%"));
    EXPECT_TRUE (handler->getCurrentState().isFocusable());

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), "100%");
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 100.0);
    const auto range = value->getRange();
    ASSERT_TRUE (range.isValid());
    EXPECT_DOUBLE_EQ (range.getMinimumValue(), 0.0);
    EXPECT_DOUBLE_EQ (range.getMaximumValue(), 200.0);
    EXPECT_DOUBLE_EQ (range.getInterval(), 1.0);

    // The text follows every change at once, the control's own keys and the host's alike.
    slider.grabKeyboardFocus();
    press (juce::KeyPress::upKey);
    EXPECT_EQ (value->getCurrentValueAsString(), "101%");
    processor.amountParam->setValue (0.8f);
    EXPECT_EQ (value->getCurrentValueAsString(), "160%");

    // Set through the interface: one gesture each, limited, typed text read as the field reads it.
    struct Case
    {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> expected;
        const char* text;
    };
    const Case cases[] = {
        { "number", [&] { value->setValue (40.0); }, { "begin", "0.20000", "end" }, "40%" },
        { "number above the top", [&] { value->setValue (450.0); }, { "begin", "1.00000", "end" }, "200%" },
        { "text", [&] { value->setValueAsString ("150%"); }, { "begin", "0.75000", "end" }, "150%" },
        { "text below 0", [&] { value->setValueAsString ("-20"); }, { "begin", "0.00000", "end" }, "0%" },
        { "text with no number", [&] { value->setValueAsString ("wide"); }, {}, "100%" },
        { "the same value", [&] { value->setValue (100.0); }, {}, "100%" },
    };
    for (const auto& c : cases)
    {
        setValue (0.5f);
        c.set();
        EXPECT_THAT (host.events, ElementsAreArray (c.expected)) << c.name;
        EXPECT_EQ (value->getCurrentValueAsString(), c.text) << c.name;
    }
}
