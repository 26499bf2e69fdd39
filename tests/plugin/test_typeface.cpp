// Brevane - stereo widener
// Copyright (C) 2026 Tessarine
// SPDX-License-Identifier: GPL-3.0-or-later

// The embedded typeface: its bytes as a TrueType file, and the theme resolving every font to it.

#include "support/Theme.h"

#include <BrevaneFontData.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using testing_support::ThemeScope;

namespace
{

// Just enough sfnt reading to check the file: big-endian fields, the table directory, bounds
// checked so that a damaged file fails the test instead of crashing it.
class Sfnt
{
public:
    // Reads the sfnt offset table: version at byte 0, table count at byte 4, then 16-byte records
    // from byte 12 holding tag, checksum, offset and length. A record whose range falls outside
    // the file throws at once, so every later lookup may rely on its table lying inside the data.
    // If a tag occurs twice, the later record replaces the earlier one in the map.
    Sfnt (const void* data, size_t size) : bytes (static_cast<const std::uint8_t*> (data)), length (size)
    {
        version = u32 (0);
        const int numTables = u16 (4);
        for (int i = 0; i < numTables; ++i)
        {
            const size_t rec = 12 + 16 * static_cast<size_t> (i);
            const std::string tag (reinterpret_cast<const char*> (at (rec, 4)), 4);
            const size_t offset = u32 (rec + 8), size_ = u32 (rec + 12);
            // The pointer is discarded; the call is made only so that at() throws for an
            // out-of-range table.
            at (offset, size_); // must lie inside the file
            tables[tag] = { offset, size_ };
        }
    }

    // The first four bytes of the file, which the first test requires to be 0x00010000 (TrueType
    // outlines).
    std::uint32_t version = 0;

    std::set<std::string> tags() const
    {
        std::set<std::string> s;
        for (const auto& t : tables)
            s.insert (t.first);
        return s;
    }

    // Offset of a table; throws if it is missing.
    size_t table (const std::string& tag) const
    {
        const auto it = tables.find (tag);
        if (it == tables.end())
            throw std::runtime_error ("no table " + tag);
        return it->second.first;
    }

    // Calling table() first makes a missing tag throw the same named runtime_error as table(), not
    // std::out_of_range from map::at.
    size_t tableLength (const std::string& tag) const
    {
        table (tag);
        return tables.at (tag).second;
    }

    // Big-endian: bytes 0x04 0x00 give 1024.
    std::uint16_t u16 (size_t off) const
    {
        const auto* p = at (off, 2);
        return static_cast<std::uint16_t> ((p[0] << 8) | p[1]);
    }

    std::int16_t s16 (size_t off) const { return static_cast<std::int16_t> (u16 (off)); }

    // Built from two bounds-checked u16 reads, so a field that straddles the end of the data
    // throws too.
    std::uint32_t u32 (size_t off) const
    {
        return (static_cast<std::uint32_t> (u16 (off)) << 16) | u16 (off + 2);
    }

    // Character code -> glyph id for the cmap subtable (platform, encoding); codes mapped to
    // glyph 0 are left out. Handles formats 4 and 6.
    std::map<std::uint32_t, int> cmap (int platform, int encoding) const
    {
        // The cmap header holds a version, then the record count at byte 2, then 8-byte encoding
        // records from byte 4 (platform, encoding, subtable offset relative to the cmap start).
        // The first matching record wins.
        const size_t cmapStart = table ("cmap");
        const int numSubtables = u16 (cmapStart + 2);
        for (int i = 0; i < numSubtables; ++i)
        {
            const size_t rec = cmapStart + 4 + 8 * static_cast<size_t> (i);
            if (u16 (rec) == platform && u16 (rec + 2) == encoding)
                return readSubtable (cmapStart + u32 (rec + 4));
        }
        throw std::runtime_error ("no cmap subtable " + std::to_string (platform) + "/" + std::to_string (encoding));
    }

    int numGlyphs() const { return u16 (table ("maxp") + 4); }

    // Byte range of a glyph's outline in glyf (empty for an outline-less glyph).
    std::pair<size_t, size_t> glyphData (int glyph) const
    {
        // head's indexToLocFormat at byte 50: 1 means 32-bit loca entries holding byte offsets, 0
        // means 16-bit entries holding half the offset, hence the doubling. Glyph g spans loca[g]
        // to loca[g+1], so equal entries give an empty outline. If the end lies before the start,
        // the subtraction wraps and at() throws.
        const bool longOffsets = s16 (table ("head") + 50) == 1;
        const size_t loca = table ("loca");
        auto offset = [&] (int g) -> size_t {
            return longOffsets ? u32 (loca + 4 * static_cast<size_t> (g))
                               : 2 * static_cast<size_t> (u16 (loca + 2 * static_cast<size_t> (g)));
        };
        const size_t start = offset (glyph), end = offset (glyph + 1);
        at (table ("glyf") + start, end - start);
        return { table ("glyf") + start, end - start };
    }

    int advanceWidth (int glyph) const
    {
        // hhea's numberOfHMetrics sits at byte 34. hmtx holds 4-byte (advance, side bearing)
        // records, and glyphs past the last record reuse its advance: with 95 metrics, glyph 98
        // reads record 94.
        const int numberOfHMetrics = u16 (table ("hhea") + 34);
        const int index = glyph < numberOfHMetrics ? glyph : numberOfHMetrics - 1;
        return u16 (table ("hmtx") + 4 * static_cast<size_t> (index));
    }

private:
    const std::uint8_t* bytes;
    size_t length;
    std::map<std::string, std::pair<size_t, size_t>> tables;

    // Testing off first and then n against length - off keeps off + n from overflowing size_t.
    const std::uint8_t* at (size_t off, size_t n) const
    {
        if (off > length || n > length - off)
            throw std::runtime_error ("read outside the font data");
        return bytes + off;
    }

    std::map<std::uint32_t, int> readSubtable (size_t sub) const
    {
        std::map<std::uint32_t, int> map;
        const int format = u16 (sub);
        if (format == 6)
        {
            // Format 6 stores firstCode at byte 6, entryCount at 8 and glyph ids from 10. With
            // firstCode 0x20, entry 3 is code 0x23.
            const std::uint32_t first = u16 (sub + 6);
            const int count = u16 (sub + 8);
            for (int i = 0; i < count; ++i)
                if (const int g = u16 (sub + 10 + 2 * static_cast<size_t> (i)); g != 0)
                    map[first + static_cast<std::uint32_t> (i)] = g;
            return map;
        }
        if (format != 4)
            throw std::runtime_error ("unexpected cmap format " + std::to_string (format));

        // Format 4 stores segCountX2 at byte 6. The endCode array starts at byte 14, then come a
        // 2-byte pad, startCode, idDelta and idRangeOffset, each 2 x segments bytes long. With
        // segCountX2 8 there are 4 segments, ends at sub+14 and starts at sub+24.
        const size_t segments = u16 (sub + 6) / 2u;
        const size_t ends = sub + 14, starts = ends + 2 * segments + 2;
        const size_t deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;
        for (size_t s = 0; s < segments; ++s)
        {
            const std::uint32_t start = u16 (starts + 2 * s), end = u16 (ends + 2 * s);
            // Read unsigned, but each sum is masked to 16 bits, so a delta of 0xFFFF acts as -1.
            const int delta = u16 (deltas + 2 * s);
            const size_t rangeOffsetAt = rangeOffsets + 2 * s;
            const int rangeOffset = u16 (rangeOffsetAt);
            for (std::uint32_t c = start; c <= end && c != 0x10000; ++c)
            {
                int g = 0;
                // With no range offset the glyph is the code plus delta, modulo 65536. Otherwise
                // idRangeOffset counts bytes from its own slot, so the id for c lies rangeOffset
                // bytes past that slot plus 2 x (c - start). A nonzero id found there still gets
                // the delta added.
                if (rangeOffset == 0)
                    g = static_cast<int> ((c + static_cast<std::uint32_t> (delta)) & 0xffffu);
                else if ((g = u16 (rangeOffsetAt + static_cast<size_t> (rangeOffset) + 2 * (c - start))) != 0)
                    g = (g + delta) & 0xffff;
                if (g != 0)
                    map[c] = g;
            }
        }
        return map;
    }
};

Sfnt embeddedFont()
{
    return Sfnt (BrevaneFont::BrevaneSansRegular_ttf, static_cast<size_t> (BrevaneFont::BrevaneSansRegular_ttfSize));
}

std::set<std::uint32_t> repertoire()
{
    // NUL, carriage return, no-break space and printable ASCII 0x20..0x7e. The character-map test
    // requires every subtable to cover exactly this set.
    std::set<std::uint32_t> codes { 0x0000, 0x000d, 0x00a0 };
    for (std::uint32_t c = 0x20; c <= 0x7e; ++c)
        codes.insert (c);
    return codes;
}

std::set<std::uint32_t> keys (const std::map<std::uint32_t, int>& m)
{
    std::set<std::uint32_t> s;
    for (const auto& e : m)
        s.insert (e.first);
    return s;
}

} // namespace

TEST (EmbeddedTypeface, IsATrueTypeSubsetWithTheAgreedTablesAndMetrics)
{
    const auto font = embeddedFont();

    EXPECT_EQ (font.version, 0x00010000u) << "TrueType outlines, not CFF";
    EXPECT_EQ (font.tags(), (std::set<std::string> { "DSIG", "GSUB", "OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf",
                                                     "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "prep" }));

    const size_t head = font.table ("head");
    // head's magic number field at byte 12; unitsPerEm sits at byte 18.
    EXPECT_EQ (font.u32 (head + 12), 0x5f0f3cf5u);
    EXPECT_EQ (font.u16 (head + 18), 1024) << "units per em";

    const size_t hhea = font.table ("hhea");
    // hhea ascender, descender and line gap, in font units.
    EXPECT_EQ (font.s16 (hhea + 4), 1052);
    EXPECT_EQ (font.s16 (hhea + 6), -243);
    EXPECT_EQ (font.s16 (hhea + 8), 0);

    const size_t os2 = font.table ("OS/2");
    // OS/2 usWeightClass at byte 4 and usWidthClass at byte 6.
    EXPECT_EQ (font.u16 (os2 + 4), 400) << "weight class";
    EXPECT_EQ (font.u16 (os2 + 6), 5) << "width class";

    // maxp's numGlyphs field at byte 4.
    EXPECT_EQ (font.numGlyphs(), 99);

    // GSUB is present but empty: no scripts, features or lookups.
    const size_t gsub = font.table ("GSUB");
    // After its 4-byte version, the GSUB header holds offsets to ScriptList, FeatureList and
    // LookupList at bytes 4, 6 and 8. The first u16 of each list is its count, so three zeros mean
    // the table is empty.
    for (size_t listOffsetField : { 4u, 6u, 8u })
        EXPECT_EQ (font.u16 (gsub + font.u16 (gsub + listOffsetField)), 0);

    // The hinting tables carry real programs.
    EXPECT_GT (font.tableLength ("fpgm"), 0u);
    EXPECT_GT (font.tableLength ("prep"), 0u);
}

TEST (EmbeddedTypeface, GlyfOutlinesForThePrintableRangeAndAnEmptyNull)
{
    const auto font = embeddedFont();
    // Platform 3, encoding 1 is the Windows Unicode BMP subtable.
    const auto unicode = font.cmap (3, 1);

    for (std::uint32_t c = 0x21; c <= 0x7e; ++c)
    {
        SCOPED_TRACE (testing::Message() << "U+" << std::hex << c);
        ASSERT_EQ (unicode.count (c), 1u);
        const auto [offset, size] = font.glyphData (unicode.at (c));
        // An outline starts with a 10-byte header (contour count and bounding box), so anything
        // shorter cannot hold contours.
        ASSERT_GE (size, 10u);
        // A positive count means a simple glyph; composite glyphs store a negative count.
        EXPECT_GT (font.s16 (offset), 0) << "number of contours";
        EXPECT_GT (font.advanceWidth (unicode.at (c)), 0);
    }

    for (std::uint32_t blank : { 0x0000u, 0x000du, 0x0020u, 0x00a0u })
    {
        SCOPED_TRACE (testing::Message() << "U+" << std::hex << blank);
        ASSERT_EQ (unicode.count (blank), 1u);
        EXPECT_EQ (font.glyphData (unicode.at (blank)).second, 0u) << "no outline";
    }
    // The NUL glyph takes no room, while space and no-break space must take the same room.
    EXPECT_EQ (font.advanceWidth (unicode.at (0x0000)), 0);
    EXPECT_EQ (font.advanceWidth (unicode.at (0x0020)), font.advanceWidth (unicode.at (0x00a0)));
}

TEST (EmbeddedTypeface, CharacterMapsCoverExactlyTheRepertoire)
{
    const auto font = embeddedFont();
    const auto expected = repertoire();

    const auto windows = font.cmap (3, 1);
    EXPECT_EQ (keys (windows), expected);
    // Platform 0, encoding 3 (Unicode BMP) must map every code to the same glyph as the Windows
    // subtable.
    EXPECT_EQ (font.cmap (0, 3), windows);

    // The Macintosh subtable is in Mac Roman, where the no-break space is 0xCA; the rest of the
    // repertoire keeps its codes.
    std::map<std::uint32_t, int> macAsUnicode;
    // Platform 1, encoding 0 is Macintosh Roman.
    for (const auto& [code, glyph] : font.cmap (1, 0))
        macAsUnicode[code == 0xca ? 0x00a0 : code] = glyph;
    EXPECT_EQ (macAsUnicode, windows);
}

namespace
{

// Renders white text on a 320 x 40 blank image, baseline at y = 30 and starting at x = 4, so
// images of different fonts can be compared pixel for pixel.
juce::Image renderLine (const juce::Font& font, const juce::String& text)
{
    auto image = testing_support::blankImage (320, 40);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    // Laid out directly: Graphics' text calls cache layouts by font name, which would blur the
    // comparison between differently named fonts.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 4.0f, 30.0f);
    glyphs.draw (g);
    return image;
}

juce::Typeface::Ptr faceFromEmbeddedBytes()
{
    // The reference face is built straight from the embedded bytes, without going through the
    // theme.
    return juce::Typeface::createSystemTypefaceFor (BrevaneFont::BrevaneSansRegular_ttf,
                                                    static_cast<size_t> (BrevaneFont::BrevaneSansRegular_ttfSize));
}

} // namespace

TEST (QuonLnFTypeface, EveryFontRequestRendersTheEmbeddedFace)
{
    ThemeScope theme;
    const juce::String text ("Amount 100% {Wg}");
    const auto reference = renderLine (juce::Font (faceFromEmbeddedBytes()).withHeight (24.0f), text);
    // Requiring ink guards against a blank reference, which would make every comparison below pass
    // trivially.
    ASSERT_GT (testing_support::inkCount (reference), 200);

    const struct
    {
        const char* what;
        juce::Font font;
    } requests[] = {
        { "default", juce::Font (24.0f) },
        { "bold", juce::Font (24.0f, juce::Font::bold) },
        { "italic", juce::Font (24.0f, juce::Font::italic) },
        { "bold italic", juce::Font (24.0f, juce::Font::bold | juce::Font::italic) },
        { "serif name", juce::Font (juce::Font::getDefaultSerifFontName(), 24.0f, juce::Font::plain) },
        { "monospaced name", juce::Font (juce::Font::getDefaultMonospacedFontName(), 24.0f, juce::Font::bold) },
        { "unknown name and style", juce::Font ("No Such Typeface", "Condensed Light", 24.0f) },
    };

    // Every request, whatever its style or name, including names that exist nowhere, must render
    // the reference pixels. So the theme ignores both name and style.
    for (const auto& r : requests)
    {
        SCOPED_TRACE (r.what);
        EXPECT_TRUE (testing_support::sameImage (renderLine (r.font, text), reference));
    }

    // A new typeface on every call: the framework's cache, not the theme, keeps them.
    EXPECT_NE (theme.lnf.getTypefaceForFont ({}).get(), theme.lnf.getTypefaceForFont ({}).get());
}

TEST (QuonLnFTypeface, CharactersOutsideTheRepertoireHaveNoGlyph)
{
    ThemeScope theme;
    const juce::Font font (24.0f);

    // Unmapped characters all fall back to the same missing-glyph shape, unlike a real letter.
    const auto missing = renderLine (font, juce::String::charToString (0x00e9));
    EXPECT_GT (testing_support::inkCount (missing), 0);
    for (const juce::juce_wchar c : std::initializer_list<juce::juce_wchar> { 0x00df, 0x20ac, 0x0416, 0x1f50a })
        EXPECT_TRUE (testing_support::sameImage (renderLine (font, juce::String::charToString (c)), missing))
            << "U+" << std::hex << c;
    // "e" is mapped, so its image must differ; this shows the shared image really is the missing
    // glyph and not any glyph.
    EXPECT_FALSE (testing_support::sameImage (renderLine (font, "e"), missing));

    // It takes its own room, once per character (one outside the 16-bit range too): what follows
    // is laid out after it.
    const auto missingThenX = juce::String::charToString (0x00e9) + "x";
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, missingThenX, 0.0f, 30.0f);
    ASSERT_EQ (glyphs.getNumGlyphs(), 2);
    // The second glyph starting past a fifth of the font height shows the missing glyph has a
    // nonzero advance.
    EXPECT_GT (glyphs.getGlyph (1).getLeft(), font.getHeight() * 0.2f);
    // A code above 0xFFFF followed by x must match the two-character image, so it is laid out as
    // one character, not as two surrogate halves.
    EXPECT_TRUE (testing_support::sameImage (renderLine (font, juce::String::charToString (0x1f50a) + "x"),
                                             renderLine (font, missingThenX)));
}
