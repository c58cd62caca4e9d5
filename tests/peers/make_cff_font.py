#!/usr/bin/env python3
"""Writes a small CFF-flavoured OpenType font (cubic outlines) with fontTools, for the cubic-to-quadratic path.

Job (JSON): {"file": the .otf to write}. Prints "ok".
Glyphs: "O" (U+004F) a ring of two circles of four cubics each; "S" (U+0053) a band whose lower edge is one
cubic with an inflection; "space" without contours. 1000 units per em. Exit code 77 when fontTools is missing.
"""

import json
import sys

try:
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen
except ImportError:
    sys.exit(77)

KAPPA = 0.5522847498


def circle(pen, cx, cy, r, clockwise):
    k = KAPPA * r
    if clockwise:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx + k, cy + r), (cx + r, cy + k), (cx + r, cy))
        pen.curveTo((cx + r, cy - k), (cx + k, cy - r), (cx, cy - r))
        pen.curveTo((cx - k, cy - r), (cx - r, cy - k), (cx - r, cy))
        pen.curveTo((cx - r, cy + k), (cx - k, cy + r), (cx, cy + r))
    else:
        pen.moveTo((cx, cy + r))
        pen.curveTo((cx - k, cy + r), (cx - r, cy + k), (cx - r, cy))
        pen.curveTo((cx - r, cy - k), (cx - k, cy - r), (cx, cy - r))
        pen.curveTo((cx + k, cy - r), (cx + r, cy - k), (cx + r, cy))
        pen.curveTo((cx + r, cy + k), (cx + k, cy + r), (cx, cy + r))
    pen.closePath()


def main(path):
    with open(path) as f:
        out = json.load(f)["file"]
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder([".notdef", "space", "O", "S"])
    fb.setupCharacterMap({0x20: "space", 0x4F: "O", 0x53: "S"})
    strings = {}
    pen = T2CharStringPen(500, None)
    strings[".notdef"] = pen.getCharString()
    pen = T2CharStringPen(250, None)
    strings["space"] = pen.getCharString()
    pen = T2CharStringPen(700, None)
    circle(pen, 350, 350, 330, True)
    circle(pen, 350, 350, 200, False)
    strings["O"] = pen.getCharString()
    pen = T2CharStringPen(650, None)
    pen.moveTo((20, 100))
    pen.lineTo((20, 500))
    pen.lineTo((620, 500))
    pen.lineTo((620, 100))
    pen.curveTo((420, 700), (220, -500), (20, 100))
    pen.closePath()
    strings["S"] = pen.getCharString()
    fb.setupCFF("SigilTestCff", {"FullName": "Sigil Test Cff"}, strings, {})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "space": (250, 0), "O": (700, 20), "S": (650, 20)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Sigil Test Cff", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=850, usWinDescent=250)
    fb.setupPost()
    fb.save(out)
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
