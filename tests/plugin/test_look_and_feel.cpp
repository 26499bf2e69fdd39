// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

// QuonLnF's drawing, painted into images and checked at the pixels that matter.

#include "support/Theme.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

using testing_support::argbAt;
using testing_support::blankImage;
using testing_support::inkBounds;
using testing_support::inkCount;
using testing_support::sameImage;
using testing_support::ThemeScope;

namespace
{

// The separator line and the popup menu background's outline are both checked against this colour.
constexpr std::uint32_t separatorColour = 0xff475866;  // outline base colour at brightness 0.4
constexpr std::uint32_t highlightFill = 0xff181f22;    // the dark scheme's highlighted fill
constexpr std::uint32_t menuText = 0xffffffff;
// Expected exactly as the menu and tooltip fill, and as the theme's highlighted text colour for
// text editors.
constexpr std::uint32_t panel = 0xff080934;
// Expected as the tooltip text colour, the text editor text and caret colour, and a text button's
// outline while the mouse is over it.
constexpr std::uint32_t lightText = 0xffd9f1ff;

// Holds the arguments drawPopupMenuItem takes. Each modifier returns a changed copy, so a case can
// be built in one expression such as MenuItem::at (r).withText ("Menu").tickedItem(). The defaults
// are an active, plain item with no text and no shortcut.
struct MenuItem
{
    juce::Rectangle<int> area;
    bool separator = false, active = true, highlighted = false, ticked = false, subMenu = false;
    juce::String text, shortcut;

    // Starts from the defaults and sets only the area.
    static MenuItem at (juce::Rectangle<int> r)
    {
        MenuItem m;
        m.area = r;
        return m;
    }
    MenuItem asSeparator() const { return with ([] (MenuItem& m) { m.separator = true; }); }
    MenuItem inactive() const { return with ([] (MenuItem& m) { m.active = false; }); }
    MenuItem highlightedItem() const { return with ([] (MenuItem& m) { m.highlighted = true; }); }
    MenuItem tickedItem() const { return with ([] (MenuItem& m) { m.ticked = true; }); }
    MenuItem withSubMenu() const { return with ([] (MenuItem& m) { m.subMenu = true; }); }
    MenuItem withText (const char* t) const { return with ([t] (MenuItem& m) { m.text = t; }); }
    MenuItem withShortcut (const char* t) const { return with ([t] (MenuItem& m) { m.shortcut = t; }); }

private:
    // Copies *this, applies the change to the copy and returns it. The original is never altered,
    // so item.inactive() in the dimming test leaves item itself active.
    template <typename Change>
    MenuItem with (Change change) const
    {
        auto m = *this;
        change (m);
        return m;
    }
};

// Compares all four 8-bit channels, alpha included (shifts 0, 8, 16 and 24), and fails on the
// first one that differs by more than the tolerance. For example, 0xff475866 against 0xff475967
// passes with tolerance 1, while a blue channel of 0x68 would fail. It is used on the antialiased
// edge of the rounded menu outline.
bool nearColour (std::uint32_t a, std::uint32_t b, int tolerance = 1)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

// The image can be larger than item.area, so any ink drawn outside the area would show up in it.
// The two null pointers stand for no icon and no text colour override, so the theme's own colours
// are used.
juce::Image paintItem (QuonLnF& lnf, const MenuItem& item, int imageW, int imageH)
{
    auto image = blankImage (imageW, imageH);
    juce::Graphics g (image);
    lnf.drawPopupMenuItem (g, item.area, item.separator, item.active, item.highlighted, item.ticked, item.subMenu,
                           item.text, item.shortcut, nullptr, nullptr);
    return image;
}

// Per channel, how far a pixel is from the highlight fill.
int channelLift (const juce::Image& image, int x, int y, int shift)
{
    // The result is signed: positive means brighter than the fill. Shift 0 is blue, 8 is green and
    // 16 is red. A white text pixel against the fill's blue of 0x22 gives 255 - 34 = 221.
    return (int) ((argbAt (image, x, y) >> shift) & 0xff) - (int) ((highlightFill >> shift) & 0xff);
}

// theme is declared before lnf, so it is constructed first; lnf binds to its member, so that order
// must not change.
class QuonLnFDrawing : public testing::Test
{
protected:
    ThemeScope theme;
    QuonLnF& lnf = theme.lnf;
};

} // namespace

TEST_F (QuonLnFDrawing, PopupMenuItems)
{
    // Each case pairs an item and an image size with a check lambda that inspects the painted
    // image.
    const struct Case
    {
        const char* what;
        MenuItem item;
        int imageW, imageH;
        std::function<void (const juce::Image&)> check;
    } cases[] = {
        { "separator: one line at y + h/2 across the full width",
          MenuItem::at ({ 3, 5, 40, 7 }).asSeparator(),
          50,
          20,
          [] (const juce::Image& image) {
              // Every pixel is checked, not just the line. The separator row is 5 + 7 / 2 = 8 in
              // integer arithmetic, and it spans x from 3 to 42, the item's full width. Every
              // other pixel must stay fully transparent.
              for (int y = 0; y < image.getHeight(); ++y)
                  for (int x = 0; x < image.getWidth(); ++x)
                      ASSERT_EQ (argbAt (image, x, y), (y == 8 && x >= 3 && x < 43) ? separatorColour : 0u)
                          << "at " << x << "," << y;
          } },
        { "separator of height 0 draws nothing",
          MenuItem::at ({ 3, 5, 40, 0 }).asSeparator(),
          50,
          20,
          [] (const juce::Image& image) { EXPECT_EQ (inkCount (image), 0); } },
        { "ticked item without icon: a 4 x 4 dot in the middle of the icon area",
          MenuItem::at ({ 0, 0, 100, 24 }).tickedItem(),
          100,
          24,
          [] (const juce::Image& image) {
              // icon area (4, 4, 16, 16): the dot's box is (10, 10, 4, 4)
              EXPECT_TRUE (juce::Rectangle<int> (10, 10, 4, 4).contains (inkBounds (image)));
              // The central 2 x 2 pixels lie wholly inside a dot of radius 2, so they must carry
              // the exact opaque text colour.
              for (int y : { 11, 12 })
                  for (int x : { 11, 12 })
                      EXPECT_EQ (argbAt (image, x, y), menuText);
              // Summing alpha over the 4 x 4 box measures the dot's area. A round dot gives pi x
              // 4, about 12.57. The tolerance of 1.0 rejects a filled square, which would give 16.
              double coverage = 0.0;
              for (int y = 10; y < 14; ++y)
                  for (int x = 10; x < 14; ++x)
                      coverage += image.getPixelAt (x, y).getFloatAlpha();
              EXPECT_NEAR (coverage, juce::MathConstants<double>::pi * 4.0, 1.0) << "a round dot of radius 2";
          } },
        { "submenu arrow at the right end of the text row",
          MenuItem::at ({ 0, 0, 100, 24 }).withSubMenu(),
          100,
          24,
          [] (const juce::Image& image) {
              // a = 0.6 x ascent of the 14.5 font = 7.07; T = (23, 1, 76, 22) -> arrow x 92, centre y 12
              const auto ink = inkBounds (image);
              // The arrow's left edge must fall exactly at x 92, and its ink must fit within a 5 x
              // 8 box around y 12.
              EXPECT_EQ (ink.getX(), 92);
              EXPECT_TRUE (juce::Rectangle<int> (92, 8, 5, 8).contains (ink)) << ink.toString();
              // A pixel inside the arrow on its centre line must be fully covered in the text
              // colour.
              EXPECT_EQ (argbAt (image, 93, 12), menuText);
          } },
        { "text starts one pixel left of the text row, after the icon column",
          MenuItem::at ({ 0, 0, 100, 30 }).withText ("Menu"),
          100,
          30,
          [] (const juce::Image& image) {
              const auto ink = inkBounds (image);
              EXPECT_GE (ink.getX(), 28); // T.x - 1 with T.x = 1 + min (98, 28)
              // The upper bound allows up to two pixels of the first glyph's side bearing.
              EXPECT_LE (ink.getX(), 30);
          } },
        { "shortcut text is right-aligned in the text row",
          MenuItem::at ({ 0, 0, 200, 24 }).withShortcut ("Ctrl+Q"),
          200,
          24,
          [] (const juce::Image& image) {
              const auto ink = inkBounds (image);
              // A width above 10 shows the shortcut text was actually drawn, not just a stray
              // pixel.
              EXPECT_GT (ink.getWidth(), 10);
              EXPECT_LE (ink.getRight(), 198); // (T.x - 1) + T.width = 22 + 176
              // The right end of the ink must lie within three pixels of the row's end.
              EXPECT_GE (ink.getRight(), 195);
          } },
        { "narrow item: the icon column takes the whole inner width, the text gets none",
          MenuItem::at ({ 0, 0, 20, 30 }).withText ("Menu").tickedItem(),
          100,
          30,
          [] (const juce::Image& image) {
              // inner 18 x 28, column 18: icon area (4, 4, 12, 22), so only the dot at (8, 13) shows
              const auto ink = inkBounds (image);
              // The dot must be drawn, and nothing of the text: all the ink has to fit inside the
              // dot's box.
              EXPECT_FALSE (ink.isEmpty());
              EXPECT_TRUE (juce::Rectangle<int> (8, 13, 4, 4).contains (ink)) << ink.toString();
          } },
    };

    // Each case paints into a fresh image. SCOPED_TRACE adds the case's description to any
    // failure. An ASSERT inside a lambda returns only from that lambda, so the remaining cases
    // still run.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.check (paintItem (lnf, c.item, c.imageW, c.imageH));
    }
}

TEST_F (QuonLnFDrawing, InactiveHighlightedItemKeepsTheFillAndDimsTheTextTo30Percent)
{
    // The inactive copy differs only in the active flag, so any difference between the two images
    // comes from dimming alone.
    const auto item = MenuItem::at ({ 0, 0, 120, 24 }).highlightedItem().withText ("Menu item");
    const auto active = paintItem (lnf, item, 120, 24);
    const auto inactive = paintItem (lnf, item.inactive(), 120, 24);

    for (const auto* image : { &active, &inactive })
    {
        // (1, 1) and (118, 22) are opposite corners of the 120 x 24 item inset by one pixel. Both
        // images must keep the fill there.
        EXPECT_EQ (argbAt (*image, 1, 1), highlightFill);
        EXPECT_EQ (argbAt (*image, 118, 22), highlightFill);
        EXPECT_EQ (argbAt (*image, 0, 0), 0u) << "the fill is inset by one pixel";
    }

    // Records the brightest text lift in the active image, so the proportional check below cannot
    // pass on a blank text.
    int strongest = 0;
    // Loops over the fill's interior and only the blue, green and red channels. Pure fill pixels
    // have a lift of 0 in both images and pass trivially.
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 119; ++x)
            for (int shift : { 0, 8, 16 })
            {
                const int full = channelLift (active, x, y, shift);
                strongest = std::max (strongest, full);
                // The inactive text must blend at 30 % over the fill. An active lift of 221 must
                // appear as about 66, within 3.
                EXPECT_NEAR (channelLift (inactive, x, y, shift), 0.3 * full, 3.0) << "at " << x << "," << y;
            }
    EXPECT_GT (strongest, 150) << "the active text must show for the comparison to mean anything";
}

TEST_F (QuonLnFDrawing, PopupMenuBackgroundAndTooltip)
{
    auto menu = blankImage (60, 40);
    {
        juce::Graphics g (menu);
        lnf.drawPopupMenuBackground (g, 60, 40);
    }
    // The centre is the panel colour. Row 0 and column 59 carry the outline, and row 1 is the
    // panel again, which makes the outline one pixel thick. The corner pixel is less than half
    // opaque because the corners are rounded.
    EXPECT_EQ (argbAt (menu, 30, 20), panel);
    EXPECT_TRUE (nearColour (argbAt (menu, 30, 0), separatorColour));
    EXPECT_TRUE (nearColour (argbAt (menu, 59, 20), separatorColour));
    EXPECT_EQ (argbAt (menu, 30, 1), panel);
    EXPECT_LT (menu.getPixelAt (0, 0).getAlpha(), 128) << "rounded corners";

    auto tip = blankImage (60, 20);
    {
        juce::Graphics g (tip);
        lnf.drawTooltip (g, "Amount", 60, 20);
    }
    // Two pixels in from the left edge is already the plain fill, so the tooltip draws no border.
    EXPECT_EQ (argbAt (tip, 2, 10), panel) << "no outline";
    // An alpha of exactly 128 on the top row means the fill's edge sits half a pixel into the
    // image.
    EXPECT_EQ (tip.getPixelAt (30, 0).getAlpha(), 128) << "fill starts half a pixel in";
    const auto text = inkBounds (tip.getClippedImage ({ 1, 1, 58, 18 }));
    EXPECT_GT (text.getWidth(), 0);
    // Looks for at least one pixel exactly in lightText, meaning a glyph pixel fully covered in
    // the tooltip's text colour.
    bool lightTextSeen = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            lightTextSeen = lightTextSeen || argbAt (tip, x, y) == lightText;
    EXPECT_TRUE (lightTextSeen);
}

TEST_F (QuonLnFDrawing, TooltipBounds)
{
    const juce::Rectangle<int> wide (100, 50, 400, 200); // centre (300, 150)
    const juce::String longTip ("A tip far longer than the narrow parent area is wide");

    const struct
    {
        const char* what;
        juce::String tip;
        juce::Point<int> pointer;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    } cases[] = {
        // An empty tip is 16 x 20.
        { "left of and above the centre", {}, { 120, 60 }, wide, { 144, 66, 16, 20 } },
        { "right of and below the centre", {}, { 450, 240 }, wide, { 422, 214, 16, 20 } },
        { "exactly on the centre counts as left and above", {}, { 300, 150 }, wide, { 324, 156, 16, 20 } },
        { "one pixel past the centre", {}, { 301, 151 }, wide, { 273, 125, 16, 20 } },
        { "right of the centre, above it", {}, { 490, 60 }, wide, { 462, 66, 16, 20 } },
        { "odd parent: integer centre", {}, { 50, 25 }, { 0, 0, 101, 51 }, { 74, 31, 16, 20 } },
        { "odd parent: past the integer centre, pushed to the top", {}, { 51, 26 }, { 0, 0, 101, 51 },
          { 23, 0, 16, 20 } },
        { "held inside the right and bottom edges", {}, { 90, 15 }, { 0, 0, 100, 30 }, { 62, 10, 16, 20 } },
        { "held inside the right edge", {}, { 70, 5 }, { 0, 0, 80, 40 }, { 42, 11, 16, 20 } },
        { "pushed right to the parent's left edge", {}, { 115, 60 }, { 100, 50, 20, 200 }, { 100, 66, 16, 20 } },
        { "parent lower than a tip", {}, { 10, 2 }, { 0, 0, 100, 10 }, { 34, 0, 16, 10 } },
        { "tip wider than the parent, pointer left", longTip, { 20, 30 }, { 10, 20, 50, 100 }, { 10, 36, 50, 20 } },
        { "tip wider than the parent, pointer right", longTip, { 50, 100 }, { 10, 20, 50, 100 },
          { 10, 74, 50, 20 } },
    };

    // The expected boxes follow one rule. A pointer at or left of the parent's integer centre puts
    // the tip at pointer x + 24, otherwise at pointer x - width - 12. At or above the centre puts
    // it at pointer y + 6, otherwise at pointer y - height - 6. The result is then held inside the
    // parent and shrunk to fit it. For example, (301, 151) gives 301 - 16 - 12 = 273 and 151 - 20
    // - 6 = 125. (115, 60) in a parent starting at x 100 gives 87, which is pushed to 100.
    for (const auto& c : cases)
        EXPECT_EQ (lnf.getTooltipBounds (c.tip, c.pointer, c.parent), c.expected) << c.what;

    // A real tip is as wide as its text in the height-14 font, rounded up, plus 16.
    const int tw = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat ("Amount")) + 16;
    // A width above 40 shows the text's own width was counted, not just the 16-pixel margin.
    EXPECT_GT (tw, 40);
    EXPECT_EQ (lnf.getTooltipBounds ("Amount", { 120, 60 }, wide), juce::Rectangle<int> (144, 66, tw, 20));
    // Right of and below the centre, the real tip's x shifts by its own width: 450 - tw - 12.
    EXPECT_EQ (lnf.getTooltipBounds ("Amount", { 450, 240 }, wide), juce::Rectangle<int> (450 - tw - 12, 214, tw, 20));
}

TEST_F (QuonLnFDrawing, LabelDrawsOnlyItsTextAndNothingWhileEdited)
{
    juce::Label label ("label", "Amount");
    label.setBounds (0, 0, 100, 24);
    label.setEditable (true);
    // Bright background and outline colours make any drawing of them show up. The distinct text
    // colour lets the test find the label's own colour among the painted pixels.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setColour (juce::Label::outlineColourId, juce::Colours::green);
    label.setColour (juce::Label::textColourId, juce::Colour (0xff40b6ff));

    auto paint = [&] {
        auto image = blankImage (100, 24);
        juce::Graphics g (image);
        lnf.drawLabel (g, label);
        return image;
    };

    const auto shown = paint();
    EXPECT_GT (inkCount (shown), 20);
    EXPECT_EQ (argbAt (shown, 0, 0), 0u) << "no background or outline";
    EXPECT_EQ (argbAt (shown, 99, 23), 0u);
    // Counts only fully opaque pixels exactly in the label's text colour, so antialiased edges do
    // not count.
    int bluest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x)
            if (shown.getPixelAt (x, y).getAlpha() == 255)
                bluest += argbAt (shown, x, y) == 0xff40b6ff ? 1 : 0;
    EXPECT_GT (bluest, 0) << "the label's own text colour";

    label.setEnabled (false);
    // Disabling must give an identical image: no dimming. The label is re-enabled before it is
    // edited.
    EXPECT_TRUE (sameImage (paint(), shown)) << "not dimmed when disabled";
    label.setEnabled (true);

    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    // While the editor is shown, drawLabel paints nothing at all. hideEditor (true) then discards
    // the edit.
    EXPECT_EQ (inkCount (paint()), 0);
    label.hideEditor (true);
}

TEST_F (QuonLnFDrawing, TextButtonShowsOnlyAOnePixelOutline)
{
    juce::TextButton button ("OK");
    button.setBounds (0, 0, 40, 20);

    for (const bool over : { false, true })
    {
        SCOPED_TRACE (over ? "mouse over" : "mouse away");
        // images[0] holds the button drawn up and images[1] drawn down, for the same mouse-over
        // state.
        juce::Image images[2];
        for (const bool down : { false, true })
        {
            auto image = blankImage (40, 20);
            juce::Graphics g (image);
            lnf.drawButtonBackground (g, button, juce::Colours::red, over, down);
            images[down ? 1 : 0] = image;
        }
        const auto& image = images[0];
        // The outline is lightText under the mouse and opaque black otherwise. The red colour
        // passed to drawButtonBackground never appears.
        const std::uint32_t outline = over ? lightText : 0xff000000;

        // Rounded rectangle (1.5, 1.5, 37, 17), 1 thick: the edges are pixel rows 1 and 18 and
        // columns 1 and 38.
        EXPECT_EQ (argbAt (image, 20, 1), outline);
        EXPECT_EQ (argbAt (image, 20, 18), outline);
        EXPECT_EQ (argbAt (image, 1, 10), outline);
        EXPECT_EQ (argbAt (image, 38, 10), outline);
        // These pixels lie just outside the outline, just inside it and at the centre. They must
        // stay transparent, so the button has no fill.
        for (const auto p : { juce::Point<int> (20, 0), juce::Point<int> (20, 2), juce::Point<int> (20, 10),
                              juce::Point<int> (0, 10), juce::Point<int> (2, 10), juce::Point<int> (39, 10) })
            EXPECT_EQ (argbAt (image, p.x, p.y), 0u) << "at " << p.toString();

        EXPECT_TRUE (sameImage (images[1], images[0])) << "pressing changes nothing";
    }
}

TEST_F (QuonLnFDrawing, TextEditorShowsNoBackgroundOutlineOrShadow)
{
    juce::TextEditor editor;
    editor.setBounds (0, 0, 80, 24);
    // A fresh, empty editor's snapshot must contain no ink at all.
    EXPECT_EQ (inkCount (editor.createComponentSnapshot (editor.getLocalBounds())), 0);

    // The colours the theme gives text editors, over the dark scheme's.
    const struct
    {
        int id;
        std::uint32_t argb;
    } colours[] = {
        { juce::TextEditor::textColourId, lightText },
        { juce::TextEditor::backgroundColourId, 0x00000000 },
        { juce::TextEditor::highlightColourId, 0xff526c83 },
        { juce::CaretComponent::caretColourId, lightText },
        { juce::TextEditor::highlightedTextColourId, panel },
        { juce::TextEditor::outlineColourId, 0x00000000 },
        { juce::TextEditor::focusedOutlineColourId, 0x00000000 },
        { juce::TextEditor::shadowColourId, 0x00000000 },
        { juce::PopupMenu::textColourId, menuText },
        { juce::PopupMenu::highlightedBackgroundColourId, highlightFill },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::Label::textColourId, 0xffffffff },
    };
    // Each id is looked up on the theme itself, and the hex id is printed on failure to show which
    // colour differed.
    for (const auto& c : colours)
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

    EXPECT_EQ (lnf.getPopupMenuFont().getHeight(), 14.5f);
    // A flag value of 0 means the theme asks for no window options for its menus.
    EXPECT_EQ (lnf.getMenuWindowFlags(), 0);
}
