// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The embedded pictures: their format, their corners, the layout that the editor and the about
// screen rely on, and that they are exactly what the committed generator draws.

#include "BrevaneArtwork.h"
#include "WideSliderGeometry.h"
#include "artwork/ArtworkPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
namespace geo = brevane::geometry;

struct Embedded
{
    const char* name;
    const char* data;
    int size;
};

const Embedded background{ "background", BrevaneArtwork::background_png, BrevaneArtwork::background_pngSize };
const Embedded about{ "about", BrevaneArtwork::about_png, BrevaneArtwork::about_pngSize };

juce::Image decode (const Embedded& e) { return juce::ImageFileFormat::loadFrom (e.data, size_t (e.size)); }

// Mean luminance (0..255) of the picture pixels under a window-coordinate square of the given
// half-size around (x, y).
float luminance (const juce::Image& picture, float x, float y, float halfSize = 1.0f)
{
    const int x0 = juce::roundToInt ((x - halfSize) * 2.0f), x1 = juce::roundToInt ((x + halfSize) * 2.0f);
    const int y0 = juce::roundToInt ((y - halfSize) * 2.0f), y1 = juce::roundToInt ((y + halfSize) * 2.0f);
    float sum = 0.0f;
    int count = 0;
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px)
        {
            const auto c = picture.getPixelAt (px, py);
            sum += 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
            ++count;
        }
    return sum / float (count);
}

// A point of the width control's own space, in window coordinates.
juce::Point<float> inWindow (geo::Point p)
{
    return { float (geo::controlBounds.x) + p.x, float (geo::controlBounds.y) + p.y };
}

std::uint32_t bigEndian (const char* p)
{
    auto b = [p] (int i) { return std::uint32_t (static_cast<unsigned char> (p[i])); };
    return b (0) << 24 | b (1) << 16 | b (2) << 8 | b (3);
}
} // namespace

TEST (Artwork, EmbeddedPicturesAreRgbaPngsAtTwiceTheWindowSize)
{
    for (const auto& e : { background, about })
    {
        SCOPED_TRACE (e.name);
        // the header: signature, then IHDR with 8-bit RGBA (colour type 6), no interlacing
        ASSERT_GT (e.size, 33);
        EXPECT_EQ (std::memcmp (e.data, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ (std::memcmp (e.data + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndian (e.data + 16), 1296u);
        EXPECT_EQ (bigEndian (e.data + 20), 486u);
        EXPECT_EQ (e.data[24], 8);
        EXPECT_EQ (e.data[25], 6);
        EXPECT_EQ (e.data[28], 0);

        const auto picture = decode (e);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 1296);
        EXPECT_EQ (picture.getHeight(), 486);
        EXPECT_EQ (picture.getFormat(), juce::Image::ARGB);
    }
}

TEST (Artwork, OpaqueExceptForAntiAliasedRoundedCorners)
{
    for (const auto& e : { background, about })
    {
        SCOPED_TRACE (e.name);
        const auto picture = decode (e);
        ASSERT_TRUE (picture.isValid());
        const int w = picture.getWidth(), h = picture.getHeight();
        constexpr int corner = 4; // picture pixels

        int notOpaque = 0, partial = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto alpha = picture.getPixelAt (x, y).getAlpha();
                const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
                if (!inCorner)
                    notOpaque += alpha != 255 ? 1 : 0;
                else
                    partial += (alpha > 0 && alpha < 255) ? 1 : 0;
            }
        EXPECT_EQ (notOpaque, 0);
        EXPECT_GE (partial, 4 * 3); // the arcs are anti-aliased, not stepped

        for (auto [x, y] : { std::pair{ 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
        {
            EXPECT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            // the arc stays within about 4 pixels of the corner
            EXPECT_EQ (picture.getPixelAt (x == 0 ? corner : x - corner, y == 0 ? corner : y - corner).getAlpha(), 255);
        }
    }
}

TEST (Artwork, BackgroundChannelHoldsTheWidthControl)
{
    const auto picture = decode (background);
    ASSERT_TRUE (picture.isValid());

    // the plain panel below the channel, where the version label sits
    const float panel = luminance (picture, 485.0f, 223.0f, 6.0f);

    // every stroke of the control lies on the dark channel
    const geo::StrokeSet* sets[] = { &geo::innerLeftStrokes, &geo::outerLeftStrokes, &geo::innerRightStrokes,
                                     &geo::outerRightStrokes };
    for (const auto* set : sets)
        for (const auto& s : *set)
            for (const auto p :
                 { s.start, s.end, geo::Point{ 0.5f * (s.start.x + s.end.x), 0.5f * (s.start.y + s.end.y) } })
            {
                const auto w = inWindow (p);
                EXPECT_LT (luminance (picture, w.x, w.y), panel * 0.75f) << "stroke point " << w.x << "," << w.y;
            }

    // the channel spans the control's whole width: dark next to both side frames
    EXPECT_LT (luminance (picture, 12.0f, 130.0f), panel * 0.5f);
    EXPECT_LT (luminance (picture, 636.0f, 130.0f), panel * 0.5f);

    // the upper edge slopes down towards the centre: panel above it, channel below
    for (const auto& [x, y] : { std::pair{ 80.0f, 95.0f }, { 220.0f, 125.0f } })
        for (const float side : { x, float (geo::controlBounds.x * 2 + geo::controlWidth) - x })
        {
            EXPECT_GT (luminance (picture, side, y, 2.0f), panel * 0.85f) << side;
            EXPECT_LT (luminance (picture, side, y + 40.0f, 2.0f), panel * 0.75f) << side;
        }

    // the notch at the top centre takes in the value box, with panel beside and above it
    const auto box = juce::Rectangle<int> (geo::valueBox.x, geo::valueBox.y, geo::valueBox.width, geo::valueBox.height)
                         .translated (geo::controlBounds.x, geo::controlBounds.y)
                         .toFloat();
    EXPECT_LT (luminance (picture, box.getCentreX(), box.getY() + 3.0f, 2.0f), panel * 0.75f);
    EXPECT_GT (luminance (picture, box.getX() - 12.0f, box.getY() + 3.0f, 2.0f), panel * 0.85f);
    EXPECT_GT (luminance (picture, box.getRight() + 12.0f, box.getY() + 3.0f, 2.0f), panel * 0.85f);
    EXPECT_GT (luminance (picture, box.getCentreX(), box.getY() - 8.0f, 2.0f), panel * 0.85f);

    // the floor rises to a ridge under the value box: panel just below it, channel either side
    EXPECT_GT (luminance (picture, box.getCentreX(), box.getBottom() + 10.0f, 2.0f), panel * 0.85f);
    EXPECT_LT (luminance (picture, box.getCentreX() - 150.0f, box.getBottom() + 10.0f, 2.0f), panel * 0.75f);
}

TEST (Artwork, AboutPictureShowsCreditsAndTheWebsiteBox)
{
    const auto picture = decode (about);
    ASSERT_TRUE (picture.isValid());
    const float panel = luminance (picture, 485.0f, 223.0f, 6.0f);

    // no channel: plain panel where the background has its wings
    EXPECT_GT (luminance (picture, 60.0f, 160.0f, 4.0f), panel * 0.85f);

    // the box (248, 188) to (400, 216): thin light outline, dark inside, panel around it
    const float edgeSamples[][2] = { { 248.5f, 202.0f }, { 399.5f, 202.0f }, { 324.0f, 188.5f },
                                     { 324.0f, 215.5f }, { 252.0f, 188.5f }, { 396.0f, 215.5f } };
    for (const auto& s : edgeSamples)
        EXPECT_GT (luminance (picture, s[0], s[1], 0.5f), 160.0f) << s[0] << "," << s[1];
    for (const auto& s : { std::pair{ 251.0f, 191.0f }, { 397.0f, 213.0f } })
        EXPECT_LT (luminance (picture, s.first, s.second, 0.5f), 30.0f);
    for (const auto& s : { std::pair{ 246.0f, 202.0f }, { 402.0f, 202.0f }, { 324.0f, 186.0f }, { 324.0f, 218.0f } })
        EXPECT_LT (luminance (picture, s.first, s.second, 0.5f), 80.0f);

    // three lines of credits: white names right of x = 329, grey roles left of x = 320, on the
    // rows of their capitals and not between them
    auto brightest = [&picture] (float left, float right, float top, float bottom)
    {
        float most = 0.0f;
        for (float y = top; y < bottom; y += 0.5f)
            for (float x = left; x < right; x += 0.5f)
                most = std::max (most, luminance (picture, x, y, 0.25f));
        return most;
    };
    for (int line = 0; line < 3; ++line)
    {
        const float top = 124.0f + 20.0f * float (line);
        SCOPED_TRACE (line);
        EXPECT_GT (brightest (329.0f, 420.0f, top, top + 9.0f), 225.0f);
        const float role = brightest (230.0f, 320.0f, top, top + 9.0f);
        EXPECT_GT (role, 110.0f);
        EXPECT_LT (role, 190.0f);
        EXPECT_LT (brightest (230.0f, 320.0f, top + 11.0f, top + 18.0f), 90.0f);
        EXPECT_LT (brightest (329.0f, 420.0f, top + 11.0f, top + 18.0f), 90.0f);
    }
}

TEST (Artwork, CommittedPicturesAreWhatTheGeneratorDraws)
{
#if ! JUCE_LINUX
    // The committed pictures are the Linux generator's, from Debian's typeface files; another
    // system's font rasteriser draws the same outlines with other edge pixels. A Linux build checks.
    GTEST_SKIP() << "the committed pictures are checked against the Linux generator only";
#endif
    const auto faces = brevane::artwork::Typefaces::load (brevane::artwork::defaultDosisFolder());
    ASSERT_TRUE (faces.isComplete()) << "fonts-dosis is not installed";

    auto encode = [] (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    };
    const std::pair<Embedded, juce::Image> drawn[] = { { background, brevane::artwork::paintBackground (faces) },
                                                       { about, brevane::artwork::paintAbout (faces) } };
    for (const auto& [embedded, image] : drawn)
        EXPECT_TRUE (encode (image) == juce::MemoryBlock (embedded.data, size_t (embedded.size)))
            << embedded.name << ".png differs from what tools/brevane-artwork draws: run `make artwork` and commit";
}
