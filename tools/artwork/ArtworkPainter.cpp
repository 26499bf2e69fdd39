// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ArtworkPainter.h"

#include "WideSliderGeometry.h"

#include <cmath>
#include <vector>

namespace brevane::artwork
{
namespace
{
using juce::AffineTransform;
using juce::Colour;
using juce::ColourGradient;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::PathStrokeType;
using juce::Rectangle;
namespace geo = brevane::geometry;

// ---------------------------------------------------------------------------------------------
// Palette

const Colour panelTop{ 0xff38414f };
// Each Top/Bottom pair gives the two ends of a vertical gradient; panelTop and panelBottom span
// the whole window height in paintPanel.
const Colour panelBottom{ 0xff262d38 };
// The strip pair shades the thin bands along the top and bottom edges in paintStrips, with
// stripTop darkened again for the lowest rows.
const Colour stripTop{ 0xff1c2129 };
const Colour stripBottom{ 0xff14181e };
// The navy pair fills the recessed surfaces: the channel and the emblem's inner disc.
const Colour navyTop{ 0xff040913 };
const Colour navyBottom{ 0xff0b1529 };
// The accent and its pale variant colour the preview's inner and outer strokes, the emblem's
// bow-tie and the credits hairline.
const Colour accent{ 0xff40b6ff };
const Colour accentPale{ 0xffaee0ff };
// Shared by the wordmark and the title; the credits and the website label use their own pairs.
const Colour letteringTop{ 0xfff5f7fa };
const Colour letteringBottom{ 0xffc3cbd8 };
const Colour roleGrey{ 0xff8e98aa };
const Colour nameWhite{ 0xfff3f6fa };

// The logo area that the editor's about button covers.
const Rectangle<float> logoArea{ 25.0f, 30.0f, 129.0f, 35.0f };
// The web-address box that the about screen's link button covers.
const Rectangle<float> websiteBox{ 248.0f, 188.0f, 152.0f, 28.0f };

// Maps window coordinates to picture pixels. Graphics objects that draw shapes in window units add
// this transform, while masks get it when they are filled and are then drawn untransformed.
AffineTransform toPicture() { return AffineTransform::scale (float (pictureScale)); }

// ---------------------------------------------------------------------------------------------
// Masks and soft shadows, at picture resolution

Image newMask() { return Image (Image::SingleChannel, pictureWidth, pictureHeight, true); }

// A mask with the given path filled, in window coordinates.
Image maskOf (const Path& windowPath)
{
    // The mask is at picture resolution, so the path is scaled as it is filled; callers pass
    // window-coordinate paths.
    auto mask = newMask();
    Graphics g (mask);
    g.setColour (juce::Colours::white);
    g.fillPath (windowPath, toPicture());
    return mask;
}

// Three box passes each way: close enough to a gaussian of about the given radius.
void blur (Image& mask, int radius)
{
    // A radius of 0 or less leaves the mask unblurred; radii 1 to 3 all give a box of 1 (a
    // 3-sample window), since box is radius / 2 with a floor of 1.
    if (radius <= 0)
        return;

    // A SingleChannel image has one byte per pixel, so each pointer from getPixelPointer addresses
    // that pixel's coverage directly.
    const Image::BitmapData data (mask, Image::BitmapData::readWrite);
    const int w = mask.getWidth(), h = mask.getHeight();
    // box is the half-width of the window: radius 6 gives box 3, a 7-sample average, repeated
    // three times per direction.
    const int box = std::max (1, radius / 2);
    // One scratch line, long enough for either a row or a column, serves both directions.
    std::vector<int> line (size_t (std::max (w, h)));

    // pass walks count lines of length samples each; at maps (line index, position) to the pixel's
    // byte, so the same code blurs rows and, with the arguments swapped, columns.
    auto pass = [&] (int count, int length, auto&& at)
    {
        for (int i = 0; i < count; ++i)
            for (int repeat = 0; repeat < 3; ++repeat)
            {
                // The line is copied first because the loop below overwrites pixels in place, and
                // the running sum must keep reading the unblurred values.
                for (int k = 0; k < length; ++k)
                    line[size_t (k)] = *at (i, k);

                // Primes the running sum for position 0: indices below 0 are clamped, so the edge
                // sample counts box + 1 times and the edge is extended rather than faded to
                // nothing.
                int sum = 0;
                for (int k = -box; k <= box; ++k)
                    sum += line[size_t (juce::jlimit (0, length - 1, k))];

                // Adding box before dividing by 2 * box + 1 rounds to nearest: with box 2 a sum of
                // 8 gives (8 + 2) / 5 = 2, where plain division would give 1.
                for (int k = 0; k < length; ++k)
                {
                    *at (i, k) = juce::uint8 ((sum + box) / (2 * box + 1));
                    // Slides the window one step: the sample at k + box + 1 enters and the one at
                    // k - box leaves, both clamped to the line so its ends repeat the edge value.
                    sum += line[size_t (std::min (length - 1, k + box + 1))];
                    sum -= line[size_t (std::max (0, k - box))];
                }
            }
    };

    // Rows first, then columns; the six box passes together approximate a two-dimensional
    // gaussian.
    pass (h, w, [&] (int row, int col) { return data.getPixelPointer (col, row); });
    pass (w, h, [&] (int col, int row) { return data.getPixelPointer (col, row); });
}

// Fills shape into a picture-resolution mask, softens it and stamps the colour through it. The
// offset dx, dy is in window units and is multiplied by pictureScale here because this Graphics
// has no transform.
void dropShadow (Image& picture, const Path& shape, Colour colour, int radius, float dx, float dy)
{
    auto mask = maskOf (shape);
    blur (mask, radius);
    Graphics g (picture);
    g.setColour (colour);
    // Passing true makes the single-channel mask act as alpha for the current colour instead of
    // being drawn as an image.
    g.drawImageTransformed (mask, AffineTransform::translation (dx * pictureScale, dy * pictureScale), true);
}

// A shadow cast inside shape by its own rim, as if the shape were cut into the panel.
void innerShadow (Image& picture, const Path& shape, Colour colour, int radius, float dx, float dy)
{
    // The window, with a 50-unit margin, gets shape cut out of it: even-odd filling turns the
    // overlapping shape into a hole. The margin keeps the blur near the window edges from pulling
    // in empty coverage.
    Path outside;
    outside.addRectangle (-50.0f, -50.0f, windowWidth + 100.0f, windowHeight + 100.0f);
    outside.addPath (shape);
    outside.setUsingNonZeroWinding (false);

    auto mask = maskOf (outside.createPathWithRoundedCorners (0.0f));
    // After blurring, coverage from the surround leaks across the rim into the hole, and that leak
    // is the shadow's gradient.
    blur (mask, radius);

    Graphics g (picture);
    // Clipping to the shape keeps only the part of the blurred surround that falls inside it; a
    // positive dy moves the surround down, so the shadow is heaviest along the shape's top inside
    // edge.
    g.reduceClipRegion (shape, toPicture());
    g.setColour (colour);
    g.drawImageTransformed (mask, AffineTransform::translation (dx * pictureScale, dy * pictureScale), true);
}

// ---------------------------------------------------------------------------------------------
// Lettering

// Height of a capital H as a fraction of the font height.
float capHeightRatio (const juce::Typeface::Ptr& face)
{
    // Lays out one H at height 100 and measures its outline, so the ratio comes from the glyph's
    // ink rather than the font's ascent and descent: an H 70 units tall gives 0.7.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (face).withHeight (100.0f), "H", 0.0f, 0.0f);
    Path path;
    glyphs.createPath (path);
    return path.getBounds().getHeight() / 100.0f;
}

// A line of capitals as an outline: baseline at y = 0, ink starting at x = 0. Tracking is the
// extra space after each letter, in cap heights.
Path lettering (const juce::Typeface::Ptr& face, const juce::String& text, float capHeight, float tracking)
{
    // Sizes the font so an H is exactly capHeight tall: capHeight 10 with a ratio of 0.7 gives a
    // font height of about 14.29.
    auto font = juce::Font (face).withHeight (capHeight / capHeightRatio (face));
    // The extra kerning factor is a fraction of the font height, so tracking given in cap heights
    // is converted: tracking 0.5 at capHeight 17 adds 8.5 units after each letter.
    font.setExtraKerningFactor (tracking * capHeight / font.getHeight());

    juce::GlyphArrangement glyphs;
    // addLineOfText takes y as the baseline, which puts the baseline at y = 0.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path path;
    glyphs.createPath (path);
    // Only x is shifted, so the first glyph's ink starts at 0 whatever its side bearing, and the
    // baseline stays at 0.
    path.applyTransform (AffineTransform::translation (-path.getBounds().getX(), 0.0f));
    return path;
}

// Tracking that makes a line of capitals exactly `width` wide.
float trackingForWidth (const juce::Typeface::Ptr& face, const juce::String& text, float capHeight, float width)
{
    // natural is the ink width with no tracking; the difference from width is shared out over the
    // gaps between letters.
    const float natural = lettering (face, text, capHeight, 0.0f).getBounds().getWidth();
    // A one-letter string has no gaps, so 1 is used to avoid dividing by zero.
    const float gaps = float (std::max (1, text.length() - 1));
    // Example: natural 90, width 100, nine letters and capHeight 10 give 10 / (8 * 10) = 0.125; a
    // width below natural gives negative tracking, which tightens the line.
    return (width - natural) / (gaps * capHeight);
}

void fillVertical (Graphics& g, const Path& path, Colour top, Colour bottom)
{
    // The gradient spans the path's own bounds, so the top and bottom colours land on its highest
    // and lowest ink wherever it sits.
    const auto b = path.getBounds();
    g.setGradientFill (ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getBottom(), false));
    g.fillPath (path);
}

// Raised lettering: a soft shadow under it, a vertical sheen over it.
void paintLettering (Image& picture, const Path& path, Colour top, Colour bottom, float shadowAlpha)
{
    // The shadow goes in first, at picture resolution, so the lettering covers it; it is blurred
    // with radius 3 and offset 0.75 units down.
    dropShadow (picture, path, juce::Colours::black.withAlpha (shadowAlpha), 3, 0.0f, 0.75f);
    Graphics g (picture);
    g.addTransform (toPicture());
    fillVertical (g, path, top, bottom);
}

// ---------------------------------------------------------------------------------------------
// Texture: fine grain, faint horizontal brushing and a slow mottle, all from a fixed hash so that
// every run gives the same pixels.

juce::uint32 hash (juce::uint32 x, juce::uint32 y, juce::uint32 seed)
{
    // Mixes the coordinates and seed into 32 bits; unsigned arithmetic wraps, so the result
    // depends only on the inputs and is the same on every run.
    juce::uint32 h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    h *= 0x27d4eb2du;
    h ^= h >> 16;
    return h;
}

float noise (int x, int y, juce::uint32 seed)
{
    // Maps the low 16 bits to [-1, 1]: 0 gives -1, and 65535 gives 65535 / 32767.5 - 1 = 1.
    return float (hash (juce::uint32 (x), juce::uint32 (y), seed) & 0xffffu) / 32767.5f - 1.0f;
}

float smoothNoise (float x, float y, juce::uint32 seed)
{
    // Value noise: the four lattice values around (x, y) are blended. floor, unlike truncation,
    // keeps negative coordinates in the correct cell.
    const int x0 = int (std::floor (x)), y0 = int (std::floor (y));
    const float fx = x - float (x0), fy = y - float (y0);
    // Smoothstep weights (3t² - 2t³) give the blend zero slope at lattice points, so no creases
    // show along cell edges; t = 0.5 gives 0.5, t = 0.25 gives 0.15625.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    // jmap (t, a, b) runs from a at t = 0 to b at t = 1: first along x on the top and bottom edges
    // of the cell, then along y between them.
    const float top = juce::jmap (sx, noise (x0, y0, seed), noise (x0 + 1, y0, seed));
    const float bottom = juce::jmap (sx, noise (x0, y0 + 1, seed), noise (x0 + 1, y0 + 1, seed));
    return juce::jmap (sy, top, bottom);
}

void applyTexture (Image& picture)
{
    // Pixels are read as PixelARGB, which needs an ARGB image such as newPicture makes.
    const Image::BitmapData data (picture, Image::BitmapData::readWrite);
    const int w = picture.getWidth(), h = picture.getHeight();
    constexpr int brush = 40;
    // Each row's noise is padded by brush samples on both sides so the 81-sample window centred on
    // any pixel stays inside the buffer.
    std::vector<float> row (size_t (w + 2 * brush));

    for (int y = 0; y < h; ++y)
    {
        // The brushing noise depends only on x and this row's y; averaged along the row, it gives
        // streaks that run horizontally.
        for (int x = -brush; x < w + brush; ++x)
            row[size_t (x + brush)] = noise (x, y, 7u);

        // run starts as the sum of buffer indices 0 to 80, which are pixels -40 to 40: the window
        // centred on x = 0.
        float run = 0.0f;
        for (int k = 0; k < 2 * brush + 1; ++k)
            run += row[size_t (k)];

        for (int x = 0; x < w; ++x)
        {
            const float brushed = run * 0.2f; // ~unit spread for a 81-sample window
            // Moves the window to centre on x + 1: pixel x + 41 enters and pixel x - 40 leaves.
            // The min only takes effect on the last pixel, whose updated sum is not used.
            run += row[size_t (std::min (w + 2 * brush - 1, x + 2 * brush + 1))] - row[size_t (x)];

            const float grain = noise (x, y, 3u);
            // The mottle samples a lattice 90 pixels wide and 60 tall, so it varies far more
            // slowly than the per-pixel grain.
            const float mottle = smoothNoise (float (x) / 90.0f, float (y) / 60.0f, 11u);

            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // A weighted brightness of the pixel as painted so far; it sets how strong the texture
            // is here.
            const float luminance = 0.3f * p->getRed() + 0.55f * p->getGreen() + 0.15f * p->getBlue();
            // Below 55 the strength falls in proportion, down to a floor of 0.35: luminance 27.5
            // gives 0.5, black gives 0.35, and 55 or brighter gives 1.
            const float amount = juce::jlimit (0.35f, 1.0f, luminance / 55.0f);
            // The three layers are weighted and added as one offset to all three colour channels,
            // so the texture changes brightness but not hue.
            const float delta = amount * (1.6f * grain + 1.1f * brushed + 2.2f * mottle);

            // Rounds and clamps to 0..255 so a large offset saturates instead of wrapping.
            auto shift = [delta] (juce::uint8 c)
            { return juce::uint8 (juce::jlimit (0, 255, juce::roundToInt (c + delta))); };
            // Alpha is kept as it is; only the colour channels move.
            p->setARGB (p->getAlpha(), shift (p->getRed()), shift (p->getGreen()), shift (p->getBlue()));
        }
    }
}

// Cuts the picture's rounded corners: coverage of a quarter circle, sampled 8 x 8 per pixel.
void roundCorners (Image& picture, float radius)
{
    // Only the four span × span corner squares are touched; the rest of the picture keeps its
    // coverage.
    const Image::BitmapData data (picture, Image::BitmapData::readWrite);
    const int w = picture.getWidth(), h = picture.getHeight();
    // span covers every pixel the circle's edge can reach: radius 4 gives a 4 × 4 square at each
    // corner.
    const int span = int (std::ceil (radius));

    for (int cy = 0; cy < span; ++cy)
        for (int cx = 0; cx < span; ++cx)
        {
            int inside = 0;
            for (int sy = 0; sy < 8; ++sy)
                for (int sx = 0; sx < 8; ++sx)
                {
                    // Sample positions are measured from the circle's centre, which lies radius in
                    // from both edges of the top-left corner; the counts are then reused for the
                    // other corners.
                    const float px = float (cx) + (float (sx) + 0.5f) / 8.0f - radius;
                    const float py = float (cy) + (float (sy) + 0.5f) / 8.0f - radius;
                    // With radius 4, pixel (0, 0) has every sample outside the circle, so inside
                    // is 0 and it turns transparent; pixel (3, 3) is wholly inside, 64 of 64.
                    inside += (px * px + py * py <= radius * radius) ? 1 : 0;
                }
            // Fully covered pixels are left alone, which also skips the four writes.
            if (inside == 64)
                continue;

            // By symmetry the same coverage applies to each corner: cx, cy from the left and top
            // become w - 1 - cx and h - 1 - cy from the right and bottom.
            for (auto [x, y] :
                 { std::pair{ cx, cy }, { w - 1 - cx, cy }, { cx, h - 1 - cy }, { w - 1 - cx, h - 1 - cy } })
            {
                auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
                // Scales every channel, alpha included, by inside / 64 with rounding, which keeps
                // premultiplied pixels consistent: inside 32 turns 255 into (8160 + 32) / 64 =
                // 128.
                auto scale = [inside] (juce::uint8 c) { return juce::uint8 ((c * inside + 32) / 64); };
                p->setARGB (scale (p->getAlpha()), scale (p->getRed()), scale (p->getGreen()), scale (p->getBlue()));
            }
        }
}

// ---------------------------------------------------------------------------------------------
// The frame and header that both pictures share

void paintPanel (Image& picture)
{
    Graphics g (picture);
    g.addTransform (toPicture());

    // This base fill covers the whole window and is opaque, so later layers composite over it.
    g.setGradientFill (ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, float (windowHeight), false));
    g.fillAll();

    // light falling from above the title
    {
        Graphics::ScopedSaveState state (g);
        // Squashes the following radial gradient to 0.4 of its height around the top centre, so
        // its 330-unit radius reaches 330 units sideways but about 132 down.
        g.addTransform (AffineTransform::scale (1.0f, 0.4f, float (windowWidth) * 0.5f, 0.0f));
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.06f), windowWidth * 0.5f, 0.0f,
                                           juce::Colours::white.withAlpha (0.0f), windowWidth * 0.5f, 330.0f, true));
        g.fillAll();
    }

    // the sides fall off into the frame
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.22f), 9.0f, 0.0f,
                                       juce::Colours::black.withAlpha (0.0f), 130.0f, 0.0f, false));
    // Each side band holds 0.22 black up to the 9-unit cheek width and fades to nothing 130 units
    // in; the first 9 units are covered by the cheeks later.
    g.fillRect (0.0f, 0.0f, 130.0f, float (windowHeight));
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.22f), windowWidth - 9.0f, 0.0f,
                                       juce::Colours::black.withAlpha (0.0f), windowWidth - 130.0f, 0.0f, false));
    g.fillRect (windowWidth - 130.0f, 0.0f, 130.0f, float (windowHeight));
}

void paintStrips (Image& picture)
{
    // The top strip ends 6 units down, and the bottom strip begins 6 units above the window's
    // bottom edge.
    constexpr float top = 6.0f, bottom = windowHeight - 6.0f;
    Graphics g (picture);
    g.addTransform (toPicture());

    g.setGradientFill (ColourGradient (stripTop, 0.0f, 0.0f, stripBottom, 0.0f, top, false));
    g.fillRect (0.0f, 0.0f, float (windowWidth), top);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    // A faint light line on the top strip's lower edge, then a 5-unit shadow falling onto the
    // panel below it.
    g.fillRect (0.0f, top - 0.5f, float (windowWidth), 0.5f);
    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.32f), 0.0f, top,
                                       juce::Colours::black.withAlpha (0.0f), 0.0f, top + 5.0f, false));
    g.fillRect (0.0f, top, float (windowWidth), 5.0f);

    g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.0f), 0.0f, bottom - 4.0f,
                                       juce::Colours::black.withAlpha (0.18f), 0.0f, bottom, false));
    // The panel darkens over the last 4 units before the bottom strip, and the strip runs darker
    // still towards the bottom edge.
    g.fillRect (0.0f, bottom - 4.0f, float (windowWidth), 4.0f);
    g.setGradientFill (
        ColourGradient (stripBottom, 0.0f, bottom, stripTop.darker (0.3f), 0.0f, float (windowHeight), false));
    g.fillRect (0.0f, bottom, float (windowWidth), windowHeight - bottom);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // A dark seam on the bottom strip's top edge with a light line half a unit below it.
    g.fillRect (0.0f, bottom, float (windowWidth), 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (0.0f, bottom + 0.5f, float (windowWidth), 0.5f);
}

void paintScrew (Image& picture, juce::Point<float> centre, float angle)
{
    // The radius is in window units; all the screw's geometry reaches picture pixels through
    // toPicture.
    constexpr float radius = 2.4f;
    Path head;
    head.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    dropShadow (picture, head, juce::Colours::black.withAlpha (0.7f), 2, 0.0f, 0.5f);

    Graphics g (picture);
    g.addTransform (toPicture());
    // The radial gradient's centre lies up and to the left of the head's centre, which lights the
    // head like a dome from above.
    g.setGradientFill (ColourGradient (Colour (0xffa3acba), centre.x - 1.2f, centre.y - 1.4f, Colour (0xff343b46),
                                       centre.x + radius, centre.y + radius, true));
    g.fillPath (head);
    g.setColour (Colour (0xff0f1216).withAlpha (0.8f));
    g.strokePath (head, PathStrokeType (0.5f));

    Path slot;
    slot.startNewSubPath (centre.x - radius * 0.8f, centre.y);
    slot.lineTo (centre.x + radius * 0.8f, centre.y);
    // The slot is a horizontal line through the centre, turned by angle radians about that centre.
    slot.applyTransform (AffineTransform::rotation (angle, centre.x, centre.y));
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    // The light copy is drawn 0.35 units lower and the dark slot goes on top, so only a lit lower
    // lip stays visible.
    g.strokePath (slot, PathStrokeType (0.7f), AffineTransform::translation (0.0f, 0.35f));
    g.setColour (Colour (0xff14181e));
    g.strokePath (slot, PathStrokeType (0.7f));
}

void paintCheeks (Image& picture)
{
    // Each cheek is a 9-unit band at one side edge; the loop paints the left one, then the right.
    constexpr float width = 9.0f;
    for (int side = 0; side < 2; ++side)
    {
        const bool left = side == 0;
        const float x0 = left ? 0.0f : windowWidth - width;
        // at turns a distance from the cheek's outer edge into window x, so the same numbers
        // describe both sides mirrored.
        auto at = [left] (float fromOuterEdge) { return left ? fromOuterEdge : windowWidth - fromOuterEdge; };

        // soft shadow the frame casts on the panel
        {
            Graphics g (picture);
            g.addTransform (toPicture());
            g.setGradientFill (ColourGradient (juce::Colours::black.withAlpha (0.4f), at (width), 0.0f,
                                               juce::Colours::black.withAlpha (0.0f), at (width + 6.0f), 0.0f, false));
            // The shadow band is the 6 units just inside each cheek, fading from 0.4 black at the
            // cheek to clear.
            g.fillRect (left ? width : windowWidth - width - 6.0f, 0.0f, 6.0f, float (windowHeight));
        }

        Graphics g (picture);
        g.addTransform (toPicture());
        // The end colours sit at the outer and inner edges, and the stops between give a rounded
        // bevel whose highlight lies near the outer edge.
        ColourGradient bevel (Colour (0xff1d222a), at (0.0f), 0.0f, Colour (0xff111419), at (width), 0.0f, false);
        bevel.addColour (0.08, Colour (0xff566173));
        bevel.addColour (0.22, Colour (0xff444d5c));
        bevel.addColour (0.62, Colour (0xff313844));
        bevel.addColour (0.84, Colour (0xff222830));
        bevel.addColour (0.93, Colour (0xff161a20));
        g.setGradientFill (bevel);
        g.fillRect (x0, 0.0f, width, float (windowHeight));

        // lit from above
        g.setGradientFill (ColourGradient (juce::Colours::white.withAlpha (0.08f), 0.0f, 0.0f,
                                           juce::Colours::black.withAlpha (0.2f), 0.0f, float (windowHeight), false));
        // Drawn over the bevel, this lightens the top of the cheek and darkens its lower part.
        g.fillRect (x0, 0.0f, width, float (windowHeight));

        // brushed along its length
        for (int i = 0; i < 18; ++i)
        {
            const float x = x0 + 0.25f + float (i) * 0.5f;
            // noise + 1 lies in [0, 2], so each line's alpha ranges from 0.012 to 0.036.
            g.setColour (juce::Colours::white.withAlpha (0.012f + 0.012f * (noise (i, side, 5u) + 1.0f)));
            g.fillRect (x, 0.0f, 0.5f, float (windowHeight));
        }
    }

    // Screws sit 16 units from the top and from the bottom of each cheek.
    for (float y : { 16.0f, windowHeight - 16.0f })
    {
        // The slot angle depends on y and on the side, so each of the four screws is turned
        // differently.
        paintScrew (picture, { 4.5f, y }, 0.5f + y * 0.013f);
        paintScrew (picture, { windowWidth - 4.5f, y }, 2.1f - y * 0.011f);
    }
}

// The maker's mark: four tesserae set as a diamond, the top one lit in the accent blue.
void paintLogo (Image& picture, const Typefaces& faces)
{
    // The mark's centre is 16 units in from the logo area's left edge, on its vertical centre
    // line.
    const juce::Point<float> centre{ logoArea.getX() + 16.0f, logoArea.getCentreY() };
    constexpr float tile = 9.4f, gap = 1.9f;
    // Tiles are squares turned 45°. Neighbouring centres are offset along each axis, which puts
    // them tile + gap apart diagonally, so their facing edges are gap apart.
    const float offset = (tile + gap) / std::sqrt (2.0f);
    // half is half a tile's diagonal: the distance from its centre to each of its points.
    const float half = tile / std::sqrt (2.0f);

    struct Tile
    {
        float dx, dy;
        Colour top, bottom;
    };
    // Top, left, right and bottom tiles in that order; the left is lighter than the right, and the
    // top one is blue.
    const Tile tiles[] = {
        { 0.0f, -offset, Colour (0xff7fd0ff), Colour (0xff1f8ad6) },
        { -offset, 0.0f, Colour (0xffe3e8ef), Colour (0xffa5afbe) },
        { offset, 0.0f, Colour (0xffb6bfcc), Colour (0xff7b8697) },
        { 0.0f, offset, Colour (0xff8994a5), Colour (0xff535d6c) },
    };

    // all gathers the four tiles so the mark casts a single shadow, while shapes keeps each tile
    // for its own fill.
    Path all;
    std::vector<Path> shapes;
    for (const auto& t : tiles)
    {
        const float cx = centre.x + t.dx, cy = centre.y + t.dy;
        Path diamond;
        diamond.startNewSubPath (cx, cy - half);
        diamond.lineTo (cx + half, cy);
        diamond.lineTo (cx, cy + half);
        diamond.lineTo (cx - half, cy);
        diamond.closeSubPath();
        // Each diamond gets its corners rounded before it is collected.
        diamond = diamond.createPathWithRoundedCorners (1.1f);
        all.addPath (diamond);
        shapes.push_back (diamond);
    }
    dropShadow (picture, all, juce::Colours::black.withAlpha (0.75f), 5, 0.0f, 1.4f);

    {
        Graphics g (picture);
        g.addTransform (toPicture());
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            fillVertical (g, shapes[i], tiles[i].top, tiles[i].bottom);
            // a bright rim on the sides that face the light
            Graphics::ScopedSaveState state (g);
            // The clip keeps both rim strokes inside the tile: the light stroke, shifted 0.45
            // down, shows only along the upper edges, and the dark one traces an inner outline.
            g.reduceClipRegion (shapes[i]);
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.strokePath (shapes[i], PathStrokeType (0.6f), AffineTransform::translation (0.0f, 0.45f));
            g.setColour (tiles[i].bottom.darker (0.6f).withAlpha (0.5f));
            g.strokePath (shapes[i], PathStrokeType (0.5f));
        }
    }

    // the wordmark, filling the rest of the logo area
    const float capHeight = 10.0f;
    // The wordmark starts 6.5 units right of the right-hand tile's outer point and ends half a
    // unit inside the logo area.
    const float left = centre.x + offset + half + 6.5f;
    const float right = logoArea.getRight() - 0.5f;
    const juce::String name ("TESSARINE");
    auto word =
        lettering (faces.semiBold, name, capHeight, trackingForWidth (faces.semiBold, name, capHeight, right - left));
    // Putting the baseline at centre.y + capHeight / 2 centres the capitals on the tiles' centre
    // line.
    word.applyTransform (AffineTransform::translation (left, centre.y + capHeight * 0.5f));
    paintLettering (picture, word, letteringTop, letteringBottom, 0.85f);
}

void paintTitle (Image& picture, const Typefaces& faces)
{
    const float capHeight = 17.0f;
    // The tracking is fixed at 0.5 cap heights; the width then follows from the text.
    auto title = lettering (faces.medium, "BREVANE", capHeight, 0.5f);
    const auto bounds = title.getBounds();
    // Centred in the window by its ink bounds, with its capitals centred on the logo area's centre
    // line like the wordmark.
    title.applyTransform (AffineTransform::translation (windowWidth * 0.5f - bounds.getCentreX(),
                                                        logoArea.getCentreY() + capHeight * 0.5f));
    paintLettering (picture, title, letteringTop, letteringBottom, 0.9f);
}

// The product's own badge: a small recessed disc with the bow-tie of the width control.
void paintEmblem (Image& picture)
{
    // Mirrors the logo's placement: the ring's right edge is as far from the window's right edge
    // as the logo area is from the left edge.
    const juce::Point<float> centre{ windowWidth - logoArea.getX() - 15.0f, logoArea.getCentreY() };
    // A 15-unit ring around a 12.8-unit disc leaves a rim 2.2 units wide.
    constexpr float ring = 15.0f, disc = 12.8f;

    Path outer, inner;
    outer.addEllipse (centre.x - ring, centre.y - ring, 2.0f * ring, 2.0f * ring);
    inner.addEllipse (centre.x - disc, centre.y - disc, 2.0f * disc, 2.0f * disc);
    // The shadow is cast by the outer ring, under both circles.
    dropShadow (picture, outer, juce::Colours::black.withAlpha (0.75f), 6, 0.0f, 1.5f);

    {
        Graphics g (picture);
        g.addTransform (toPicture());
        fillVertical (g, outer, Colour (0xff6a7484), Colour (0xff1d2229));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.strokePath (outer, PathStrokeType (0.5f));
        fillVertical (g, inner, navyTop, navyBottom.brighter (0.15f));
    }
    innerShadow (picture, inner, juce::Colours::black.withAlpha (0.9f), 5, 0.0f, 1.2f);

    Graphics g (picture);
    g.addTransform (toPicture());
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (inner, PathStrokeType (0.5f), AffineTransform::translation (0.0f, 0.3f));

    // A unit direction at 127°, about (-0.60, 0.80).
    const float dirX = std::cos (juce::degreesToRadians (127.0f)), dirY = std::sin (juce::degreesToRadians (127.0f));
    for (int i = 0; i < 4; ++i)
    {
        // Each of the four pairs sits further out and is longer than the last: i = 0 is 2.2 out
        // and 2.6 long, i = 3 is 9.1 out and 8.6 long.
        const float along = 2.2f + 2.3f * float (i);
        const float halfLength = 0.5f * (2.6f + 2.0f * float (i));
        // The colour runs from accent at the innermost pair to accentPale at the outermost.
        const Colour colour = accent.interpolatedWith (accentPale, float (i) / 3.0f);
        for (float sign : { -1.0f, 1.0f })
        {
            // sign -1 draws the left stroke of a pair and +1 the right; multiplying dirX by sign
            // mirrors the slant.
            const float cx = centre.x + sign * along;
            Path stroke;
            // down and outwards, as the control's strokes run
            stroke.startNewSubPath (cx + sign * dirX * halfLength, centre.y - dirY * halfLength);
            stroke.lineTo (cx - sign * dirX * halfLength, centre.y + dirY * halfLength);
            // Each stroke is drawn twice: a wide faint pass as a glow, then a narrow core in full
            // colour.
            g.setColour (colour.withAlpha (0.16f));
            g.strokePath (stroke, PathStrokeType (1.9f, PathStrokeType::curved, PathStrokeType::rounded));
            g.setColour (colour);
            g.strokePath (stroke, PathStrokeType (0.9f, PathStrokeType::curved, PathStrokeType::rounded));
        }
    }
}

void paintFrameAndHeader (Image& picture, const Typefaces& faces)
{
    // Each step paints over the ones before, so the panel comes first, the strips and cheeks
    // overlap its edges, and the header marks sit on top.
    paintPanel (picture);
    paintStrips (picture);
    paintCheeks (picture);
    paintLogo (picture, faces);
    paintTitle (picture, faces);
    paintEmblem (picture);
}

void finish (Image& picture)
{
    // The texture comes before the corners: it shifts colour channels without touching alpha, so
    // after rounding it would leave colour in transparent corner pixels.
    applyTexture (picture);
    // Radius 4 in picture pixels, since roundCorners works on the image directly rather than in
    // window units.
    roundCorners (picture, 4.0f);
}

// ---------------------------------------------------------------------------------------------
// The background's channel, cut from the width control's hit outline

// Clips a closed polygon to y <= limit (one pass of Sutherland-Hodgman).
std::vector<geo::Point> clipBelow (const std::vector<geo::Point>& polygon, float limit)
{
    // An empty input polygon gives an empty result.
    std::vector<geo::Point> out;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const auto a = polygon[i];
        // The wrap-around index joins the last vertex to the first, closing the polygon.
        const auto b = polygon[(i + 1) % polygon.size()];
        const bool aIn = a.y <= limit, bIn = b.y <= limit;
        // Vertices on or above the limit (smaller or equal y) are kept in order.
        if (aIn)
            out.push_back (a);
        // An edge crossing the limit adds its crossing point; a.y and b.y differ here, so the
        // division is defined. For a (0, 10), b (10, 30) and limit 20 the point is (5, 20).
        if (aIn != bIn)
            out.push_back ({ a.x + (b.x - a.x) * (limit - a.y) / (b.y - a.y), limit });
    }
    return out;
}

// The channel in window coordinates. Its left half follows the hit outline of the control (the
// upper edge falling to the value box's tab, the floor rising to the peak under it); the right
// half is the left one mirrored with the strokes' own mirror rule, so the channel is as
// symmetric as the strokes. It stops at the control's bottom edge.
Path channelPath()
{
    // The points below are in the control's local coordinates; the control's position is added
    // when the path is built.
    const auto& h = geo::hitOutline;
    const std::vector<geo::Point> upperLeft{ h[0], h[1], h[2], h[3] };
    const std::vector<geo::Point> lowerLeft{ h[12], h[11] };
    // The x of the single peak vertex, half of mirrorSum.
    const float axis = geo::mirrorSum * 0.5f;

    // Vertex order: h0 to h3, their mirrors from h3 back to h0, the mirrors of h12 and h11, the
    // peak at h[10]'s height, then h11 and h12, closing back to h0.
    std::vector<geo::Point> outline (upperLeft);
    for (auto it = upperLeft.rbegin(); it != upperLeft.rend(); ++it)
        outline.push_back (geo::mirrored (*it));
    for (const auto& p : lowerLeft)
        outline.push_back (geo::mirrored (p));
    outline.push_back ({ axis, h[10].y });
    for (auto it = lowerLeft.rbegin(); it != lowerLeft.rend(); ++it)
        outline.push_back (*it);

    // Everything below the control's bottom edge (larger y) is cut off.
    outline = clipBelow (outline, float (geo::controlHeight));

    Path path;
    for (size_t i = 0; i < outline.size(); ++i)
    {
        // Moves each vertex into window coordinates by the control's offset.
        const float x = float (geo::controlBounds.x) + outline[i].x;
        const float y = float (geo::controlBounds.y) + outline[i].y;
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    path.closeSubPath();
    // The polygon's corners are rounded by 1.5 units.
    return path.createPathWithRoundedCorners (1.5f);
}

void paintChannel (Image& picture)
{
    const auto channel = channelPath();
    const auto bounds = channel.getBounds();
    // The value box's centre in window coordinates, which anchors the blue glow.
    const float boxCentreX = float (geo::controlBounds.x + geo::valueBox.x) + geo::valueBox.width * 0.5f;
    const float boxCentreY = float (geo::controlBounds.y + geo::valueBox.y) + geo::valueBox.height * 0.5f;

    // As in innerShadow, the channel becomes a hole in a window-sized rectangle, here with a
    // 10-unit margin, so the rim strokes can be clipped to the panel side.
    Path outside;
    outside.addRectangle (-10.0f, -10.0f, windowWidth + 20.0f, windowHeight + 20.0f);
    outside.addPath (channel);
    outside.setUsingNonZeroWinding (false);

    {
        Graphics g (picture);
        g.addTransform (toPicture());

        // the panel's rim: a dark line where it drops into the channel, a lit lip below
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (outside);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            // Clipped to the panel side, the dark stroke shifted up marks the upper rim, and the
            // light one shifted down catches the lip along the lower edges.
            g.strokePath (channel, PathStrokeType (1.2f), AffineTransform::translation (0.0f, -0.5f));
            g.setColour (juce::Colours::white.withAlpha (0.13f));
            g.strokePath (channel, PathStrokeType (1.2f), AffineTransform::translation (0.0f, 0.6f));
        }

        // A navy gradient over the channel's own height.
        g.setGradientFill (ColourGradient (navyTop, 0.0f, bounds.getY(), navyBottom, 0.0f, bounds.getBottom(), false));
        g.fillPath (channel);

        // a faint blue light under the figure, strongest behind the value box
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (channel);
        // The glow is clipped to the channel and flattened to 0.45 of its height about the box
        // centre, so its 320-unit radius reaches 144 units vertically.
        g.addTransform (AffineTransform::scale (1.0f, 0.45f, boxCentreX, boxCentreY));
        g.setGradientFill (ColourGradient (Colour (0xff1c4c80).withAlpha (0.32f), boxCentreX, boxCentreY,
                                           Colour (0xff1c4c80).withAlpha (0.0f), boxCentreX - 320.0f, boxCentreY,
                                           true));
        g.fillAll();
    }

    // A broad, deep shadow followed by a tight one gives the channel a soft falloff with a crisp
    // edge.
    innerShadow (picture, channel, juce::Colours::black.withAlpha (0.95f), 9, 0.0f, 2.5f);
    innerShadow (picture, channel, juce::Colours::black.withAlpha (0.6f), 2, 0.0f, 0.5f);

    // the light that the lower walls catch
    Graphics g (picture);
    g.addTransform (toPicture());
    // Clipping to the channel and shifting the stroke up 0.8 leaves a thin light line just inside
    // the lower edges, where the walls face up.
    g.reduceClipRegion (channel);
    g.setColour (Colour (0xff7fa6d6).withAlpha (0.10f));
    g.strokePath (channel, PathStrokeType (1.0f), AffineTransform::translation (0.0f, -0.8f));
}

// ---------------------------------------------------------------------------------------------
// The about picture's credits and web-address box

void paintCredits (Image& picture, const Typefaces& faces)
{
    struct Credit
    {
        const char* role;
        const char* name;
    };
    // The team as the credits name them.
    const Credit credits[] = {
        { "SOUND DESIGN", "MAREIKE ODELL" },
        { "CODE", "TOBIAS VARGEN" },
        { "GUI DESIGN", "LINNEA CORVAL" },
    };

    // Baselines fall at 133, 153 and 173 in window units.
    constexpr float capHeight = 9.0f, firstBaseline = 133.0f, spacing = 20.0f;
    // Roles are right-aligned to x = 320 and names left-aligned from x = 329, leaving a 9-unit
    // gutter for the hairline.
    constexpr float roleRight = 320.0f, nameLeft = 329.0f;

    Path roles, names;
    for (size_t i = 0; i < std::size (credits); ++i)
    {
        const float baseline = firstBaseline + spacing * float (i);
        auto role = lettering (faces.medium, credits[i].role, capHeight, 0.16f);
        // Shifts each role so that its ink ends at roleRight.
        role.applyTransform (AffineTransform::translation (roleRight - role.getBounds().getRight(), baseline));
        roles.addPath (role);
        auto name = lettering (faces.semiBold, credits[i].name, capHeight, 0.16f);
        name.applyTransform (AffineTransform::translation (nameLeft, baseline));
        names.addPath (name);
    }
    // Each column is painted as one path, so it casts its shadow once.
    paintLettering (picture, roles, roleGrey, roleGrey.darker (0.15f), 0.8f);
    paintLettering (picture, names, nameWhite, nameWhite.darker (0.12f), 0.9f);

    // a hairline between the columns
    Graphics g (picture);
    g.addTransform (toPicture());
    // The middle of the gutter, x = 324.5.
    const float midX = 0.5f * (roleRight + nameLeft);
    // The hairline is clear at both ends and reaches 0.55 accent at its middle.
    ColourGradient line (accent.withAlpha (0.0f), 0.0f, firstBaseline - capHeight - 5.0f, accent.withAlpha (0.0f), 0.0f,
                         firstBaseline + 2.0f * spacing + 5.0f, false);
    line.addColour (0.5, accent.withAlpha (0.55f));
    g.setGradientFill (line);
    // It runs from 5 units above the first row's capitals to 5 below the last baseline: y 119 to
    // 178 with these numbers.
    g.fillRect (midX - 0.25f, firstBaseline - capHeight - 5.0f, 0.5f, 2.0f * spacing + capHeight + 10.0f);
}

void paintWebsiteBox (Image& picture, const Typefaces& faces)
{
    Path box;
    box.addRectangle (websiteBox);
    // Shadow, fill, inner shadow, then a light border, so the border sits on top of the recess.
    dropShadow (picture, box, juce::Colours::black.withAlpha (0.6f), 6, 0.0f, 1.5f);

    {
        Graphics g (picture);
        g.addTransform (toPicture());
        fillVertical (g, box, Colour (0xff070c16), Colour (0xff0e1628));
    }
    innerShadow (picture, box, juce::Colours::black.withAlpha (0.8f), 5, 0.0f, 1.0f);

    {
        Graphics g (picture);
        g.addTransform (toPicture());
        g.setColour (Colour (0xffc2ccda));
        g.drawRect (websiteBox, 1.0f);
    }

    const float capHeight = 8.0f;
    // The domain of the configured website, in capitals.
    const auto label = websiteLabel();
    auto text = lettering (faces.medium, label, capHeight, 0.14f);
    // The label may use the box's width less 8 units on each side.
    const float maxWidth = websiteBox.getWidth() - 16.0f;
    if (text.getBounds().getWidth() > maxWidth)
        text = lettering (faces.medium, label, capHeight, trackingForWidth (faces.medium, label, capHeight, maxWidth));
    // Centred horizontally by its ink; a baseline half a cap height below the box's centre line
    // centres the capitals vertically.
    text.applyTransform (AffineTransform::translation (websiteBox.getCentreX() - text.getBounds().getCentreX(),
                                                       websiteBox.getCentreY() + capHeight * 0.5f));
    paintLettering (picture, text, nameWhite, nameWhite.darker (0.1f), 0.9f);
}

// Starts transparent; paintPanel's opaque fill then covers it.
Image newPicture() { return Image (Image::ARGB, pictureWidth, pictureHeight, true); }

} // namespace

// ---------------------------------------------------------------------------------------------

Typefaces Typefaces::load (const juce::File& folder)
{
    // Gives a null pointer when the file can't be read or is empty, rather than building a
    // typeface from no data.
    auto face = [&folder] (const char* file) -> juce::Typeface::Ptr
    {
        juce::MemoryBlock data;
        if (!folder.getChildFile (file).loadFileAsData (data) || data.isEmpty())
            return {};
        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    };
    // medium first, then semiBold, in the struct's member order.
    return { face ("Dosis-Medium.otf"), face ("Dosis-SemiBold.otf") };
}

// True only when both faces loaded; the painting functions use both.
bool Typefaces::isComplete() const noexcept { return medium != nullptr && semiBold != nullptr; }

juce::File defaultDosisFolder() { return juce::File ("/usr/share/fonts/opentype/dosis"); }

// Keeps only the domain part of the manufacturer website setting, upper-cased because the
// lettering is set in capitals.
juce::String websiteLabel() { return juce::URL (JucePlugin_ManufacturerWebsite).getDomain().toUpperCase(); }

// The editor background: the shared frame and header, then the channel, then texture and rounded
// corners.
Image paintBackground (const Typefaces& faces)
{
    auto picture = newPicture();
    paintFrameAndHeader (picture, faces);
    paintChannel (picture);
    finish (picture);
    return picture;
}

// The about picture shares the frame and header, with the credits and website box where the
// background has its channel.
Image paintAbout (const Typefaces& faces)
{
    auto picture = newPicture();
    paintFrameAndHeader (picture, faces);
    paintCredits (picture, faces);
    paintWebsiteBox (picture, faces);
    finish (picture);
    return picture;
}

// Draws onto an existing picture, first in the control's local coordinates after the second
// transform and then back in window coordinates.
void paintControlPreview (Image& picture, const Typefaces& faces, float value)
{
    // Follows the control's own drawing: 2-pixel round-ended strokes filled with sharp gradient
    // edges that sit at c -/+ 1.04 c value (c = half the width), lit on the centre side.
    Graphics g (picture);
    g.addTransform (toPicture());
    g.addTransform (AffineTransform::translation (float (geo::controlBounds.x), float (geo::controlBounds.y)));

    // c is the control's horizontal centre and d the edges' distance from it: a control 200 wide
    // gives c = 100, and value 0.5 gives d = 52, so the inner edges sit at 48 and 152.
    const float c = geo::controlWidth * 0.5f, d = c * 1.04f * value;
    // Round caps and the shared stroke thickness from the geometry.
    const PathStrokeType pen (geo::strokeThickness, PathStrokeType::curved, PathStrokeType::rounded);
    const Colour dark (0xff354657);

    // Joins each stroke set into one path and strokes it to an outline, so one gradient fills
    // every stroke in the set.
    auto draw = [&] (const geo::StrokeSet& strokes, Colour lit, float edge, float towardsCentre)
    {
        Path path;
        for (const auto& s : strokes)
        {
            path.startNewSubPath (s.start.x, s.start.y);
            path.lineTo (s.end.x, s.end.y);
        }
        Path outline;
        pen.createStrokedPath (outline, path);
        // The fill turns from dark to lit over a short span that starts at edge and runs towards
        // the centre, so the part of a stroke beyond the edge stays dark.
        g.setGradientFill (ColourGradient (dark, edge, 50.0f, lit, edge + towardsCentre * 4.0f / 3.0f, 51.0f, false));
        g.fillPath (outline);
    };
    draw (geo::innerLeftStrokes, accent, c - d, 1.0f);
    // The outer strokes' edges lie 8 units further out than the inner ones.
    draw (geo::outerLeftStrokes, accentPale, c - d - 8.0f, 1.0f);
    draw (geo::innerRightStrokes, accent, c + d, -1.0f);
    draw (geo::outerRightStrokes, accentPale, c + d + 8.0f, -1.0f);

    g.setColour (accent);
    g.setFont (juce::Font (faces.medium).withHeight (18.0f));
    // The label reads value × 200, rounded: 0.5 shows 100% and 1 shows 200%.
    g.drawText (juce::String (juce::roundToInt (value * 200.0f)) + "%",
                Rectangle<int> (geo::valueBox.x, geo::valueBox.y, geo::valueBox.width, geo::valueBox.height).toFloat(),
                juce::Justification::centred, true);

    // and the editor's version label at its place below the channel
    g.addTransform (AffineTransform::translation (float (-geo::controlBounds.x), float (-geo::controlBounds.y)));
    // The translation above cancels the control offset, so this label sits in window coordinates,
    // right-aligned in a box ending at x = 635.
    g.setColour (Colour (0xff8591ab));
    g.setFont (juce::Font (faces.medium).withHeight (14.0f));
    g.drawText ("v1.0", Rectangle<float> (335.0f, 215.0f, 300.0f, 16.0f), juce::Justification::right, true);
}

// Averages each 2 × 2 block into one pixel; with an odd width or height the last column or row is
// dropped.
Image halfSize (const Image& source)
{
    // Integer division halves each side, rounding down.
    Image result (Image::ARGB, source.getWidth() / 2, source.getHeight() / 2, true);
    const Image::BitmapData in (source, Image::BitmapData::readOnly);
    const Image::BitmapData out (result, Image::BitmapData::writeOnly);

    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            int a = 0, r = 0, g = 0, b = 0;
            // k & 1 picks the column and k >> 1 the row, so k = 0..3 visits top-left, top-right,
            // bottom-left and bottom-right.
            for (int k = 0; k < 4; ++k)
            {
                const auto* p =
                    reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (2 * x + (k & 1), 2 * y + (k >> 1)));
                a += p->getAlpha();
                r += p->getRed();
                g += p->getGreen();
                b += p->getBlue();
            }
            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Adding 2 before dividing by 4 rounds to nearest: 255, 255, 255 and 254 give (1019 +
            // 2) / 4 = 255. Colour and alpha are averaged alike, so premultiplied pixels stay
            // consistent.
            q->setARGB (juce::uint8 ((a + 2) / 4), juce::uint8 ((r + 2) / 4), juce::uint8 ((g + 2) / 4),
                        juce::uint8 ((b + 2) / 4));
        }
    return result;
}

} // namespace brevane::artwork
