#!/usr/bin/python3
# Brevane - stereo widener
# Copyright (C) 2026 Tessarine
# SPDX-License-Identifier: GPL-3.0-or-later
"""Makes the plug-in's embedded typeface, Resources/BrevaneSans-Regular.ttf, and its licence.

The source is the Regular (400, "Book") weight of Dosis from Debian's fonts-dosis package
(SIL Open Font License 1.1). The result keeps only what the interface draws: printable ASCII,
the no-break space, and empty glyphs for U+0000 and U+000D. The outlines become quadratic
TrueType outlines at 1024 units per em, and ttfautohint adds the hinting tables. Because the
subset is a modified version, it carries its own family name; the reserved name stays with the
original font.

Run with Debian's interpreter (it has fonttools):  /usr/bin/python3 tools/make-font.py
The output is byte-for-byte reproducible: every timestamp is taken from the source font.
"""

import argparse
import copy
import os
import re
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.scaleUpem import scale_upem
from fontTools.ttLib.tables import otTables

SOURCE = "/usr/share/fonts/opentype/dosis/Dosis-Book.otf"
SOURCE_COPYRIGHT = "/usr/share/doc/fonts-dosis/copyright"
HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "..", "Resources", "BrevaneSans-Regular.ttf")
LICENCE = os.path.join(HERE, "..", "Resources", "BrevaneSans-OFL.txt")

UNITS_PER_EM = 1024
FAMILY = "Brevane Sans"
STYLE = "Regular"
POSTSCRIPT_NAME = "BrevaneSans-Regular"

# U+0000 and U+000D first (the traditional glyph slots 1 and 2), then the printable range.
REPERTOIRE = [0x0000, 0x000D] + list(range(0x0020, 0x007F)) + [0x00A0]

# Quadratic approximation tolerance in source units (1000 per em).
MAX_CURVE_ERROR = 1.0


def glyph_names(source):
    """The glyph order of the subset, and the character map onto it."""
    cmap = source.getBestCmap()
    order = [".notdef"]
    mapping = {}
    for code in REPERTOIRE:
        if code == 0x0000:
            name = ".null"  # the source has no glyph for it
        else:
            name = cmap[code]
        if name not in order:
            order.append(name)
        mapping[code] = name
    return order, mapping


def quadratic_glyphs(source, order):
    glyph_set = source.getGlyphSet()
    glyphs = {}
    for name in order:
        pen = TTGlyphPen(None)
        if name in glyph_set:
            glyph_set[name].draw(Cu2QuPen(pen, MAX_CURVE_ERROR, reverse_direction=True))
        glyphs[name] = pen.glyph()
    return glyphs


def mac_roman_subtable(mapping):
    """The Macintosh (1, 0) subtable: the same repertoire, in Mac Roman codes."""
    from fontTools.ttLib.tables._c_m_a_p import cmap_format_6

    table = cmap_format_6(6)
    table.platformID, table.platEncID, table.language = 1, 0, 0
    table.cmap = {}
    for code, name in mapping.items():
        byte = chr(code).encode("mac_roman")
        assert len(byte) == 1
        table.cmap[byte[0]] = name
    return table


def empty_gsub():
    gsub = otTables.GSUB()
    gsub.Version = 0x00010000
    gsub.ScriptList = otTables.ScriptList()
    gsub.ScriptList.ScriptRecord = []
    gsub.ScriptList.ScriptCount = 0
    gsub.FeatureList = otTables.FeatureList()
    gsub.FeatureList.FeatureRecord = []
    gsub.FeatureList.FeatureCount = 0
    gsub.LookupList = otTables.LookupList()
    gsub.LookupList.Lookup = []
    gsub.LookupList.LookupCount = 0
    table = newTable("GSUB")
    table.table = gsub
    return table


def name_strings(source):
    names = source["name"]
    version = names.getDebugName(5)
    return {
        "copyright": names.getDebugName(0),
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": "%s %s; %s" % (FAMILY, STYLE, version),
        "fullName": "%s %s" % (FAMILY, STYLE),
        "version": version,
        "psName": POSTSCRIPT_NAME,
        "manufacturer": names.getDebugName(8),
        "designer": names.getDebugName(9),
        "description": "A subset of Dosis Book with TrueType outlines, made for the Brevane "
                       "plug-in's interface.",
        "vendorURL": names.getDebugName(11),
        "designerURL": names.getDebugName(12),
        "licenseDescription": names.getDebugName(13),
        "licenseInfoURL": names.getDebugName(14),
    }


def build_unhinted(source):
    order, mapping = glyph_names(source)
    glyphs = quadratic_glyphs(source, order)

    builder = FontBuilder(source["head"].unitsPerEm, isTTF=True)
    builder.font.recalcTimestamp = False
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(mapping)
    builder.font["cmap"].tables.insert(1, mac_roman_subtable(mapping))
    builder.setupGlyf(glyphs)

    source_metrics = source["hmtx"].metrics
    glyf = builder.font["glyf"]
    metrics = {}
    for name in order:
        advance = source_metrics[name][0] if name in source_metrics else 0
        metrics[name] = (advance, getattr(glyf[name], "xMin", 0))
    builder.setupHorizontalMetrics(metrics)

    hhea = source["hhea"]
    builder.setupHorizontalHeader(ascent=hhea.ascent, descent=hhea.descent, lineGap=0)

    head = source["head"]
    builder.updateHead(fontRevision=head.fontRevision, created=head.created,
                       modified=head.modified, lowestRecPPEM=head.lowestRecPPEM,
                       macStyle=head.macStyle)

    builder.setupNameTable(name_strings(source))

    os2 = copy.deepcopy(source["OS/2"])
    os2.usWeightClass = 400
    os2.usWidthClass = 5
    os2.usMaxContext = 0  # no layout features remain
    builder.font["OS/2"] = os2

    post = source["post"]
    builder.setupPost(keepGlyphNames=True, italicAngle=post.italicAngle,
                      underlinePosition=post.underlinePosition,
                      underlineThickness=post.underlineThickness,
                      isFixedPitch=post.isFixedPitch)
    builder.setupMaxp()

    font = builder.font
    os2.recalcUnicodeRanges(font)
    os2.recalcAvgCharWidth(font)
    scale_upem(font, UNITS_PER_EM)
    return font


def autohint(unhinted_path, hinted_path):
    # --no-info keeps ttfautohint's version out of the name table, so the output does not
    # change with the tool's version string.
    subprocess.run(["ttfautohint", "--no-info", unhinted_path, hinted_path], check=True)


def finish(hinted_path, source, output):
    font = TTFont(hinted_path, recalcTimestamp=False)
    head = source["head"]
    font["head"].created = head.created
    font["head"].modified = head.modified

    # Scaling the source's 1027 / -237 to 1024 units per em gives these; the metrics of the
    # interface text depend on them, so a change in the tools must not move them silently.
    hhea = font["hhea"]
    if (hhea.ascent, hhea.descent, hhea.lineGap) != (1052, -243, 0):
        sys.exit("make-font: unexpected hhea metrics %d / %d / %d"
                 % (hhea.ascent, hhea.descent, hhea.lineGap))

    font["GSUB"] = empty_gsub()

    dsig = newTable("DSIG")
    dsig.ulVersion, dsig.usFlag, dsig.usNumSigs = 1, 0, 0
    dsig.signatureRecords = []
    font["DSIG"] = dsig

    expected = {"DSIG", "GSUB", "OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea",
                "hmtx", "loca", "maxp", "name", "post", "prep"}
    tables = set(font.keys()) - {"GlyphOrder"}
    if tables != expected:
        sys.exit("make-font: unexpected table set %s" % sorted(tables))

    font.save(output)


def write_licence(copyright_path, output):
    """The font's copyright notice and licence, taken from the Debian package's copyright file."""
    with open(copyright_path, encoding="utf-8") as f:
        text = f.read()
    match = re.search(r"^License: OFL-1.1\n((?: .*\n)+)", text, re.M)
    if match is None:
        sys.exit("make-font: no OFL-1.1 licence text in %s" % copyright_path)
    lines = []
    for line in match.group(1).splitlines():
        line = line[1:]
        lines.append("" if line == "." else line.rstrip())
    header = ("%s (BrevaneSans-Regular.ttf) is a modified version of the Dosis typeface:\n"
              "a subset of its Regular (Book) weight with TrueType outlines. It is distributed\n"
              "under the SIL Open Font License 1.1, reproduced below with the original\n"
              "copyright notice.\n\n" % FAMILY)
    with open(output, "w", encoding="utf-8") as f:
        f.write(header + "\n".join(lines).strip("\n") + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=SOURCE)
    parser.add_argument("--output", default=OUTPUT)
    parser.add_argument("--licence", default=LICENCE)
    args = parser.parse_args()

    source = TTFont(args.source)
    unhinted = build_unhinted(source)

    with tempfile.TemporaryDirectory() as tmp:
        unhinted_path = os.path.join(tmp, "unhinted.ttf")
        hinted_path = os.path.join(tmp, "hinted.ttf")
        unhinted.save(unhinted_path)
        autohint(unhinted_path, hinted_path)
        finish(hinted_path, source, os.path.abspath(args.output))
    write_licence(SOURCE_COPYRIGHT, args.licence)

    font = TTFont(args.output)
    print("make-font: %s, %d bytes, %d glyphs, tables %s"
          % (os.path.relpath(args.output), os.path.getsize(args.output),
             len(font.getGlyphOrder()), ", ".join(t.strip() for t in sorted(font.reader.keys()))))


if __name__ == "__main__":
    main()
