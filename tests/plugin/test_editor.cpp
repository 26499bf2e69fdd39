// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

// The editor window, the width control's picture and the about overlay, built headless and
// painted into images.

#include "BrevaneArtwork.h"
#include "WideSliderGeometry.h"
#include "support/EditorFixture.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace testing_support;
namespace geo = brevane::geometry;

namespace
{
constexpr std::uint32_t dark = 0xff354657, litInner = 0xff40b6ff, litOuter = 0xffaee0ff;

// The colour a stroke should show at y: its own colour under the shading overlay (clear at the
// top, 0x22 black at the bottom of the control).
juce::Colour shaded (std::uint32_t base, float y, float height = 134.0f)
{
    return juce::Colour (base).overlaidWith (juce::Colour (0x22000000).withMultipliedAlpha (y / height));
}

bool nearlySame (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

geo::Point midpoint (const geo::Stroke& s) { return { (s.start.x + s.end.x) * 0.5f, (s.start.y + s.end.y) * 0.5f }; }

// The control's pixel at a point of its own space, from a snapshot at `scale`.
juce::Colour pixelAt (const juce::Image& image, geo::Point p, float scale)
{
    return image.getPixelAt (static_cast<int> (p.x * scale), static_cast<int> (p.y * scale));
}

struct StrokeSetInfo
{
    const geo::StrokeSet* strokes;
    bool inner;
    bool left;
};

const StrokeSetInfo allSets[] = { { &geo::innerLeftStrokes, true, true }, { &geo::outerLeftStrokes, false, true },
                                  { &geo::innerRightStrokes, true, false }, { &geo::outerRightStrokes, false, false } };

class Editor : public EditorTest
{
protected:
    // Shows `value` in the control the way a host change would reach it.
    static void showValue (BrevaneAudioProcessorEditor& editor, QuonParamFloat& param, float value)
    {
        param.setValue (value);
        editor.getWideSlider().timerCallback();
    }
};
} // namespace

TEST_F (Editor, WindowLayoutAndHostMapping)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    ASSERT_NE (dynamic_cast<BrevaneAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());
    auto& editor = static_cast<BrevaneAudioProcessorEditor&> (*created);

    EXPECT_EQ (editor.getWidth(), 648);
    EXPECT_EQ (editor.getHeight(), 243);
    EXPECT_FALSE (editor.isResizable());
    EXPECT_FALSE (editor.isOpaque());

    // back to front: the about button, then the width control; the overlay is not yet a child
    ASSERT_EQ (editor.getNumChildComponents(), 2);
    EXPECT_EQ (editor.getChildComponent (0), &editor.getAboutButton());
    EXPECT_EQ (editor.getChildComponent (1), &editor.getWideSlider());
    EXPECT_EQ (editor.getAboutButton().getBounds(), juce::Rectangle<int> (25, 30, 129, 35));
    EXPECT_EQ (editor.getWideSlider().getBounds(), juce::Rectangle<int> (9, 76, 630, 134));
    EXPECT_EQ (editor.getAboutScreen().getBounds(), juce::Rectangle<int> (0, 0, 648, 243));
    EXPECT_EQ (editor.getAboutScreen().getParentComponent(), nullptr);
    EXPECT_EQ (editor.getWideSlider().getEntryField().getBounds(), juce::Rectangle<int> (285, 60, 60, 30));

    auto& about = editor.getAboutScreen();
    std::vector<juce::Component*> everything { &editor, &editor.getWideSlider(), &editor.getAboutButton(), &about };
    for (auto* c : about.getChildren())
        everything.push_back (c);
    EXPECT_EQ (about.getNumChildComponents(), 2);
    for (auto* c : everything)
        EXPECT_EQ (editor.getControlParameterIndex (*c), 0);

    // the theme is the default look-and-feel, and default fonts use its typeface
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &editor.getTheme());
    EXPECT_EQ (juce::Font().getTypefacePtr()->getName(), juce::Font (18.0f).getTypefacePtr()->getName());
}

TEST_F (Editor, VersionLabelEndsAtTheRightOfThePanel)
{
    // without the background, the label is the only ink below the control
    brevane::pictureLoader() = [] (const void*, int) { return juce::Image(); };
    BrevaneAudioProcessorEditor blank (processor);
    const auto onlyLabel = snapshot (blank);
    juce::Rectangle<int> ink;
    for (int y = 205; y < 243; ++y)
        for (int x = 300; x < 648; ++x)
            if (onlyLabel.getPixelAt (x, y).getARGB() != 0xff000000)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getRight(), 635, 2);
    EXPECT_GE (ink.getY(), 215);
    EXPECT_LE (ink.getBottom(), 231);
    EXPECT_GT (ink.getWidth(), 12); // "v1.0"
    EXPECT_LT (ink.getWidth(), 40);
}

TEST_F (Editor, StrokesAreDarkAtZeroAndLitAtOne)
{
    BrevaneAudioProcessorEditor editor (processor);
    auto& slider = editor.getWideSlider();
    const float scale = 4.0f; // so a sampled pixel lies well inside the 2-pixel stroke

    for (float value : { 0.0f, 1.0f })
    {
        showValue (editor, *processor.amountParam, value);
        const auto image = snapshot (slider, scale);
        for (const auto& set : allSets)
            for (const auto& stroke : *set.strokes)
            {
                const auto m = midpoint (stroke);
                const auto expected = shaded (value == 0.0f ? dark : (set.inner ? litInner : litOuter), m.y);
                EXPECT_TRUE (nearlySame (pixelAt (image, m, scale), expected))
                    << "value " << value << " stroke at " << m.x << "," << m.y << ": "
                    << pixelAt (image, m, scale).toDisplayString (true) << " vs " << expected.toDisplayString (true);
            }
    }
}

// At 0.5 the inner edges cross y = 50 at x = 151.2 and 478.8 and run parallel to (-1, 4/3) on the
// left and (1, 4/3) on the right: inner strokes are lit between them, dark beyond; outer strokes,
// 8 pixels further out, all stay dark.
TEST_F (Editor, HalfValuePutsTheInnerEdgesAtTheirPlace)
{
    BrevaneAudioProcessorEditor editor (processor);
    showValue (editor, *processor.amountParam, 0.5f);
    const float scale = 4.0f;
    const auto image = snapshot (editor.getWideSlider(), scale);

    int lit = 0, unlit = 0;
    for (const auto& set : allSets)
        for (const auto& stroke : *set.strokes)
        {
            const auto m = midpoint (stroke);
            const float edge = set.left ? 151.2f - 0.75f * (m.y - 50.0f) : 478.8f + 0.75f * (m.y - 50.0f);
            const float beyond = set.left ? edge - m.x : m.x - edge; // > 0: outside the lit span
            if (std::abs (beyond) < 2.0f)
                continue; // on the edge's band itself
            const bool shouldBeLit = set.inner && beyond < 0.0f;
            const auto expected = shaded (shouldBeLit ? litInner : dark, m.y);
            EXPECT_TRUE (nearlySame (pixelAt (image, m, scale), expected)) << "stroke at " << m.x << "," << m.y;
            (shouldBeLit ? lit : unlit)++;
        }
    EXPECT_GT (lit, 10);
    EXPECT_GT (unlit, 40);
}

TEST_F (Editor, PictureIsSymmetricForEveryValue)
{
    BrevaneAudioProcessorEditor editor (processor);
    const float scale = 4.0f;
    for (float value : { 0.1f, 0.37f, 0.5f, 0.83f })
    {
        showValue (editor, *processor.amountParam, value);
        const auto image = snapshot (editor.getWideSlider(), scale);
        for (size_t set = 0; set < 2; ++set)
            for (size_t i = 0; i < geo::strokesPerSet; ++i)
            {
                const auto left = midpoint ((*allSets[set].strokes)[i]);
                const auto right = midpoint ((*allSets[set + 2].strokes)[i]);
                EXPECT_TRUE (nearlySame (pixelAt (image, left, scale), pixelAt (image, right, scale), 6))
                    << "value " << value << " stroke " << i;
            }
    }
}

TEST_F (Editor, LabelTextForValues)
{
    BrevaneAudioProcessorEditor editor (processor);
    const std::pair<float, const char*> cases[] = { { 0.5f, "100%" }, { 1.0f, "200%" },  { 0.0f, "0%" },
                                                    { -1.0f, "-200%" }, { 0.0125f, "2%" }, // 2.5 rounds to even
                                                    { 0.0175f, "4%" },  { 0.51746f, "103%" } };
    for (const auto& [value, text] : cases)
    {
        showValue (editor, *processor.amountParam, value);
        EXPECT_EQ (editor.getWideSlider().getValString(), text) << value;
    }
}

TEST_F (Editor, HitShape)
{
    BrevaneAudioProcessorEditor editor (processor);
    auto& slider = editor.getWideSlider();
    const std::tuple<int, int, bool> cases[] = {
        { 315, 75, true },  { 5, 60, true },     { 624, 60, true },   { 200, 100, true },  { 315, 30, false },
        { 315, 100, false }, { 0, 0, false },    { 629, 133, false }, { 0, 60, false },    { 629, 60, false },
        { 0, 119, false },  { 629, 10, false },  { 100, 20, false },  { 283, 65, true },   { 279, 65, false },
    };
    for (const auto& [x, y, inside] : cases)
        EXPECT_EQ (slider.hitTest (x, y), inside) << x << "," << y;
}

// The timer is the only way a value reaches the picture: a host change shows at the next tick.
TEST_F (Editor, PictureFollowsTheParameterAtTheNextTick)
{
    BrevaneAudioProcessorEditor editor (processor);
    auto& slider = editor.getWideSlider();
    EXPECT_EQ (slider.getShownValue(), -1.0f); // nothing shown before the first tick
    pumpMessages (80);
    EXPECT_EQ (slider.getShownValue(), 0.0f);
    const auto before = snapshot (slider);

    processor.amountParam->setValue (0.8f); // as a host's automation would
    EXPECT_EQ (slider.getShownValue(), 0.0f);
    pumpMessages (80);
    EXPECT_EQ (slider.getShownValue(), 0.8f);
    EXPECT_EQ (slider.getValString(), "160%");
    EXPECT_FALSE (sameImage (before, snapshot (slider)));
}

TEST_F (Editor, AboutOverlayShowsClosesAndShowsAgain)
{
    BrevaneAudioProcessorEditor editor (processor);
    auto& about = editor.getAboutScreen();
    std::vector<std::string> opened;
    AboutScreen::linkOpener() = [&] (const juce::URL& url) { opened.push_back (url.toString (false).toStdString()); };

    for (int round = 0; round < 3; ++round)
    {
        editor.getAboutButton().triggerClick();
        drainMessages();
        ASSERT_EQ (about.getParentComponent(), &editor) << round;
        EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), &about); // in front
        EXPECT_EQ (editor.getNumChildComponents(), 3);                                     // never twice
        EXPECT_TRUE (about.isAlwaysOnTop());

        // the link keeps it open, and opens the site each time
        auto* link = about.getChildComponent (1);
        ASSERT_EQ (link->getBounds(), juce::Rectangle<int> (248, 188, 152, 28));
        static_cast<juce::Button*> (link)->triggerClick();
        drainMessages();
        EXPECT_EQ (about.getParentComponent(), &editor);

        // anywhere else closes it
        auto* close = about.getChildComponent (0);
        EXPECT_EQ (close->getBounds(), about.getLocalBounds());
        static_cast<juce::Button*> (close)->triggerClick();
        drainMessages();
        EXPECT_EQ (about.getParentComponent(), nullptr);
        EXPECT_EQ (editor.getNumChildComponents(), 2);
    }
    EXPECT_THAT (opened, testing::Each (testing::StartsWith ("https://")));
    EXPECT_EQ (opened.size(), 3u);
}

// The overlay covers the window: a click over the width control reaches the overlay instead.
TEST_F (Editor, OverlayTakesClicksMeantForTheControl)
{
    BrevaneAudioProcessorEditor editor (processor);
    editor.setVisible (true); // as in a host's window: hit testing looks only at visible components
    editor.getAboutButton().triggerClick();
    drainMessages();
    for (auto p : { juce::Point<int> (320, 140), juce::Point<int> (1, 1), juce::Point<int> (646, 241) })
    {
        auto* hit = editor.getComponentAt (p);
        ASSERT_NE (hit, nullptr);
        EXPECT_TRUE (hit == &editor.getAboutScreen() || hit->getParentComponent() == &editor.getAboutScreen())
            << p.toString();
    }
    // the overlay's picture is opaque: the version label is hidden
    const auto shown = snapshot (editor);
    EXPECT_EQ (shown.getPixelAt (620, 222), snapshot (editor.getAboutScreen()).getPixelAt (620, 222));
}

// All editors share the one theme; the last to close deletes it, and the framework falls back to
// its own default without a dangling reference.
TEST_F (Editor, EditorsShareOneThemeForTheirLifetime)
{
    BrevaneAudioProcessor second;
    juce::WeakReference<juce::LookAndFeel> firstTheme;
    {
        auto a = std::make_unique<BrevaneAudioProcessorEditor> (processor);
        auto b = std::make_unique<BrevaneAudioProcessorEditor> (second);
        EXPECT_EQ (&a->getTheme(), &b->getTheme());
        firstTheme = &a->getTheme();

        a.reset();
        ASSERT_NE (firstTheme.get(), nullptr); // the other editor still holds it
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), firstTheme.get());
        EXPECT_FALSE (snapshot (*b).isNull());
    }
    EXPECT_EQ (firstTheme.get(), nullptr);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (dynamic_cast<QuonLnF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    BrevaneAudioProcessorEditor third (processor);
    EXPECT_NE (&third.getTheme(), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &third.getTheme());
}

// A picture that cannot be decoded leaves a black window with the label and a working control.
TEST_F (Editor, UndecodablePicturesLeaveABlackWindowThatStillWorks)
{
    brevane::pictureLoader() = [] (const void*, int) { return juce::Image(); };
    BrevaneAudioProcessorEditor editor (processor);
    auto& slider = editor.getWideSlider();
    slider.timerCallback();

    const auto image = snapshot (editor);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (320, 225).getARGB(), 0xff000000u);

    // the control still takes a drag
    const juce::Point<float> press (100.0f, 80.0f);
    slider.mouseEnter (mouseEvent (slider, press, press));
    slider.mouseDown (mouseEvent (slider, press, press));
    slider.mouseDrag (mouseEvent (slider, press - juce::Point<float> (63.0f, 0.0f), press, 1, true));
    slider.mouseUp (mouseEvent (slider, press - juce::Point<float> (63.0f, 0.0f), press, 1, true));
    EXPECT_FLOAT_EQ (processor.amountParam->get(), 0.2f);

    // the overlay paints nothing but still covers the window and closes on a click
    editor.getAboutButton().triggerClick();
    drainMessages();
    EXPECT_EQ (editor.getAboutScreen().getParentComponent(), &editor);
    static_cast<juce::Button*> (editor.getAboutScreen().getChildComponent (0))->triggerClick();
    drainMessages();
    EXPECT_EQ (editor.getAboutScreen().getParentComponent(), nullptr);
}

// Painting keeps a copy of the picture at the display's scale; what shows must not change: the
// window looks as if the decoded picture were drawn at half size over black on every paint.
TEST_F (Editor, BackgroundLooksTheSameAtEveryScale)
{
    BrevaneAudioProcessorEditor editor (processor);
    const auto picture = juce::ImageCache::getFromMemory (BrevaneArtwork::background_png, BrevaneArtwork::background_pngSize);
    ASSERT_TRUE (picture.isValid());

    for (float scale : { 1.0f, 2.0f, 4.0f / 3.0f, 3.0f }) // sizes that stay whole: the snapshot rounds them
    {
        juce::Image expected (juce::Image::ARGB, juce::roundToInt (648 * scale), juce::roundToInt (243 * scale), true);
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.fillAll (juce::Colours::black);
            g.drawImageTransformed (picture, juce::AffineTransform::scale (0.5f));
        }
        for (int paint = 0; paint < 2; ++paint) // the first paint makes the copy, the second uses it
        {
            const auto shown = snapshot (editor, scale);
            int worst = 0;
            // the header, above the width control and away from the version label
            for (int y = 0; y < juce::roundToInt (74 * scale); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                {
                    const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                    const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                              std::abs (a.getBlue() - b.getBlue()) });
                    worst = std::max (worst, d);
                }
            EXPECT_EQ (worst, 0) << "scale " << scale << ", paint " << paint;
        }
    }
}
