// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "quonLnF.h"

#include <BrevaneFontData.h>

#include <cmath>
#include <cstring>

#if JUCE_WINDOWS
namespace
{
// The framework's Windows typeface for a font in memory (GDI) gives a character the font does
// not have the glyph number 0xffff, which has no outline and no width: such text would vanish.
// Elsewhere (FreeType) it gets the font's missing-glyph shape, glyph 0. This wraps the Windows
// typeface to do the same: glyph 0, with its own advance, one per character.
class MissingGlyphTypeface final : public juce::Typeface
{
public:
    MissingGlyphTypeface (juce::Typeface::Ptr windowsTypeface, const void* fontData, size_t fontSize)
        : juce::Typeface (windowsTypeface->getName(), windowsTypeface->getStyle()), inner (std::move (windowsTypeface))
    {
        missingWidth = missingGlyphWidth (static_cast<const juce::uint8*> (fontData), fontSize);
    }

    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }

    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        // The inner typeface reads as many UTF-16 units as the text has characters, so it is given
        // runs without characters beyond 16 bits; those the font has no glyph for anyway.
        float x = 0.0f;
        auto flush = [&] (juce::String::CharPointerType from, juce::String::CharPointerType to)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            inner->getGlyphPositions (juce::String (from, to), runGlyphs, runOffsets);
            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                const int glyph = runGlyphs.getUnchecked (i);
                const bool missing = glyph < 0 || glyph == 0xffff;
                glyphs.add (missing ? 0 : glyph);
                xOffsets.add (x);
                x += missing ? missingWidth : runOffsets[i + 1] - runOffsets[i];
            }
        };

        auto runStart = text.getCharPointer();
        for (auto t = runStart; ! t.isEmpty();)
        {
            const auto here = t;
            if (t.getAndAdvance() <= 0xffff)
                continue;
            flush (runStart, here);
            glyphs.add (0);
            xOffsets.add (x);
            x += missingWidth;
            runStart = t;
        }
        flush (runStart, text.getCharPointer().findTerminatingNull());
        xOffsets.add (x);
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override { return inner->getOutlineForGlyph (glyphNumber, path); }

private:
    // Glyph 0's advance over the font's height (ascent plus descent as Windows measures them,
    // usWinAscent + usWinDescent), the unit the framework's typefaces work in.
    static float missingGlyphWidth (const juce::uint8* font, size_t size)
    {
        auto read16 = [&] (size_t at) { return at + 2 <= size ? static_cast<int> ((font[at] << 8) | font[at + 1]) : 0; };
        auto table = [&] (const char* tag) -> size_t
        {
            const int count = read16 (4);
            for (int i = 0; i < count; ++i)
            {
                const size_t entry = 12 + 16 * static_cast<size_t> (i);
                if (entry + 16 <= size && std::memcmp (font + entry, tag, 4) == 0)
                    return static_cast<size_t> ((read16 (entry + 8) << 16) | read16 (entry + 10));
            }
            return 0;
        };
        const auto hmtx = table ("hmtx"), os2 = table ("OS/2");
        const int height = read16 (os2 + 74) + read16 (os2 + 76);
        if (hmtx == 0 || os2 == 0 || height <= 0)
            return 0.0f;
        return static_cast<float> (read16 (hmtx)) / static_cast<float> (height);
    }

    juce::Typeface::Ptr inner;
    float missingWidth = 0.0f;
};
} // namespace
#endif

QuonLnF::QuonLnF()
    : outlineBaseColour (0xff92b4d1),
      panelColour (0xff080934),
      lightTextColour (0xffd9f1ff)
{
    // Text editors show only their text, caret and selection: no background, outline or shadow.
    setColour (juce::TextEditor::textColourId, lightTextColour);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff526c83));
    setColour (juce::CaretComponent::caretColourId, lightTextColour);
    setColour (juce::TextEditor::highlightedTextColourId, panelColour);
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
}

QuonLnF::~QuonLnF() = default;

juce::Typeface::Ptr QuonLnF::getTypefaceForFont (const juce::Font&)
{
    // Deliberately uncached: the framework's typeface cache keeps what this returns.
    auto face = juce::Typeface::createSystemTypefaceFor (BrevaneFont::BrevaneSansRegular_ttf,
                                                         static_cast<size_t> (BrevaneFont::BrevaneSansRegular_ttfSize));
#if JUCE_WINDOWS
    face = new MissingGlyphTypeface (face, BrevaneFont::BrevaneSansRegular_ttf,
                                     static_cast<size_t> (BrevaneFont::BrevaneSansRegular_ttfSize));
#endif
    return face;
}

void QuonLnF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                    bool shouldDrawButtonAsHighlighted, bool)
{
    g.setColour (lightTextColour.withBrightness (shouldDrawButtonAsHighlighted ? 1.0f : 0.0f));
    g.drawRoundedRectangle (1.5f, 1.5f, (float) juce::jmax (button.getWidth() - 3, 0),
                            (float) juce::jmax (button.getHeight() - 3, 0), 3.0f, 1.0f);
}

void QuonLnF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
    g.setColour (outlineBaseColour.withBrightness (0.4f));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

void QuonLnF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                 const juce::String& text, const juce::String& shortcutKeyText,
                                 const juce::Drawable* icon, const juce::Colour* textColour)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        // A one-pixel line through the middle, across the full width.
        g.setColour (outlineBaseColour.withBrightness (0.4f));
        g.fillRect (juce::Rectangle<int> (x, y + h / 2, w, juce::jmin (h - h / 2, 1)));
        return;
    }

    const int innerW = juce::jmax (w - 2, 0);
    const int innerH = juce::jmax (h - 2, 0);
    const juce::Rectangle<int> inner (x + 1, y + 1, innerW, innerH);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (inner);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId));
    }

    // Dims everything drawn from here on; the highlight fill above stays at full strength.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) h / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // A square icon column on the left, shrunk by 3 on every side; the rest of the row is text.
    const int column = juce::jmin (innerW, innerH);
    const juce::Rectangle<float> iconArea ((float) (x + 4), (float) (y + 4), (float) juce::jmax (column - 6, 0),
                                           (float) juce::jmax (innerH - 6, 0));
    auto textRow = juce::Rectangle<int> (x + 1 + column, y + 1, innerW - column, innerH);

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea,
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillEllipse (iconArea.getX() + iconArea.getWidth() * 0.5f - 2.0f,
                       iconArea.getY() + iconArea.getHeight() * 0.5f - 2.0f, 4.0f, 4.0f);
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const int arrowSpace = juce::jmin ((int) arrowH, textRow.getWidth());
        const auto arrowX = (float) (textRow.getRight() - arrowSpace);
        textRow.setWidth (textRow.getWidth() - arrowSpace);
        const auto centreY = (float) (textRow.getY() + innerH / 2);

        juce::Path arrow;
        arrow.addTriangle (arrowX, centreY - arrowH * 0.5f, arrowX, centreY + arrowH * 0.5f, arrowX + 0.6f * arrowH,
                           centreY);
        g.fillPath (arrow);
    }

    const juce::Rectangle<int> textArea (textRow.getX() - 1, textRow.getY(), textRow.getWidth(), innerH);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea.toFloat(), juce::Justification::centredRight, true);
    }
}

juce::Font QuonLnF::getPopupMenuFont()
{
    return juce::Font (14.5f);
}

int QuonLnF::getMenuWindowFlags()
{
    // In particular no drop shadow.
    return 0;
}

void QuonLnF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While editing, only the label's inline editor is seen.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);

    const auto border = label.getBorderSize();
    const int maxLines =
        juce::jmax (1, (int) ((float) (label.getHeight() - border.getTop() - border.getBottom()) / font.getHeight()));

    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), maxLines,
                      label.getMinimumHorizontalScale());
}

juce::Rectangle<int> QuonLnF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                juce::Rectangle<int> parentArea)
{
    const int tipW = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (tipText)) + 16;
    const int tipH = 20;

    const int centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const int centreY = parentArea.getY() + parentArea.getHeight() / 2;

    // Away from the pointer, towards the middle of the parent: the pointer's side decides.
    const int x = screenPos.x > centreX ? screenPos.x - (tipW + 12) : screenPos.x + 24;
    const int y = screenPos.y > centreY ? screenPos.y - (tipH + 6) : screenPos.y + 6;

    const int w = juce::jmin (tipW, parentArea.getWidth());
    const int h = juce::jmin (tipH, parentArea.getHeight());

    const int left = x < parentArea.getX() ? parentArea.getX() : juce::jmin (x, parentArea.getRight() - w);
    const int top = y < parentArea.getY() ? parentArea.getY() : juce::jmin (y, parentArea.getBottom() - h);

    return { left, top, w, h };
}

void QuonLnF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 2.0f);

    // No font is set: a fresh tooltip window paints with the default font, the height-14 face
    // that getTooltipBounds measures with.
    g.setColour (lightTextColour);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.0f);
}
