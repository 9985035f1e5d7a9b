#!/usr/bin/env python3
"""The font reader's fuzz seeds: DejaVu Sans cut to a few glyphs, and small fonts of ours that reach the
reader's less common paths (a format 0 character map, the short 'loca' form, vertical metrics, composite
glyphs nested, scaled and turned). Each seed stays under 64 KB.

make_seeds.py DEJAVU_SANS OUTPUT_FOLDER"""
import os
import struct
import subprocess
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent

LIMIT = 64 * 1024


def square(size, hole=False):
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, size))
    pen.lineTo((size, size))
    pen.lineTo((size, 0))
    pen.closePath()
    if hole:
        pen.moveTo((size // 4, size // 4))
        pen.qCurveTo((size // 2, size), (size * 3 // 4, size // 4))
        pen.closePath()
    return pen.glyph()


def composite(parts):
    glyph = square(0)
    glyph.numberOfContours = -1
    glyph.components = []
    for name, x, y, transform in parts:
        component = GlyphComponent()
        component.glyphName = name
        component.x, component.y = x, y
        component.flags = 0
        if transform is not None:
            component.transform = transform
        glyph.components.append(component)
    return glyph


def odd_font(path, cmap_format, long_loca, vertical):
    names = [".notdef", "box", "ring", "pair", "nested", "turned"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41: "box", 0x42: "ring", 0x43: "pair", 0xE9: "nested", 0x44: "turned"})
    glyphs = {
        ".notdef": square(0),
        "box": square(500),
        "ring": square(700, hole=True),
        # One scale per axis; a whole matrix; a depth of three with a quarter turn and one scale for both axes.
        "pair": composite([("box", 0, 0, None), ("ring", 600, 0, [[0.5, 0], [0, 0.75]])]),
        "nested": composite([("pair", 100, -50, None), ("box", 0, 800, [[1.0, 0.25], [-0.25, 1.0]])]),
        "turned": composite([("nested", 0, 0, [[0, 1.0], [-1.0, 0]]), ("box", 50, 50, [[0.75, 0], [0, 0.75]])]),
    }
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (600 + 10 * i, 0) for i, n in enumerate(names)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    if vertical:
        fb.setupVerticalMetrics({n: (1000 - 10 * i, 50) for i, n in enumerate(names)})
        fb.setupVerticalHeader(ascent=500, descent=-500)
    fb.setupNameTable({"familyName": "Nivrel Odd", "styleName": "Regular",
                       "uniqueFontIdentifier": os.path.basename(path)})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font
    if cmap_format == 0:
        from fontTools.ttLib.tables._c_m_a_p import cmap_format_0
        table = cmap_format_0(0)
        table.platformID, table.platEncID, table.language = 3, 1, 0
        table.cmap = {c: g for c, g in font.getBestCmap().items() if c < 256}
        font["cmap"].tables = [table]
    font.save(path)
    if long_loca:
        # fontTools writes the short form whenever the offsets allow it: the long one is written by hand,
        # with 'glyf' left as it was (never decompiled, so never compiled again).
        again = TTFont(path, recalcBBoxes=False, recalcTimestamp=False)
        locations = list(again["loca"].locations)
        loca = DefaultTable("loca")
        loca.data = struct.pack(">%dI" % len(locations), *locations)
        again["loca"] = loca
        again["head"].indexToLocFormat = 1
        again.save(path, reorderTables=False)


def main():
    sans, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    # Seeds of an earlier version of this script are not left behind.
    for name in os.listdir(out):
        if name.endswith(".ttf"):
            os.remove(os.path.join(out, name))
    subprocess.run([sys.executable, "-m", "fontTools.subset", sans, "--text=AVTo I8O\u00e9\u00ae\u25b2", "--legacy-kern",
                    "--no-hinting", "--output-file=" + os.path.join(out, "dejavu-subset.ttf")], check=True)
    odd_font(os.path.join(out, "format0-short-loca.ttf"), 0, False, False)
    odd_font(os.path.join(out, "format4-long-loca-vmtx.ttf"), 4, True, True)
    odd_font(os.path.join(out, "format4-short-loca-vmtx.ttf"), 4, False, True)
    for name in os.listdir(out):
        size = os.path.getsize(os.path.join(out, name))
        if size >= LIMIT:
            sys.exit("%s is %d bytes: a seed stays under %d" % (name, size, LIMIT))
    open(os.path.join(out, ".made"), "w").close()


if __name__ == "__main__":
    main()
