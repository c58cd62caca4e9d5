#!/usr/bin/env python3
"""What fontTools, which shares no code with FreeType, reads from a TrueType or CFF font file.

Job (JSON): {"file": path, "index": face index, "chars": [UTF-16 code units]}
Prints lines: "font <unitsPerEm> <usWinAscent> <usWinDescent>", then per character
"glyph <code> <advance> <area> <contour count>" (area: fontTools' AreaPen, font units squared, y up) and, for
TrueType outlines, one line per contour: "contour <point count> x y on x y on ..." (on: 1 on the curve, 0
off). Exit code 77 when fontTools is missing.
"""

import json
import sys

try:
    from fontTools.pens.areaPen import AreaPen
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit(77)


def main(path):
    with open(path) as f:
        job = json.load(f)
    font = TTFont(job["file"], fontNumber=job.get("index", 0))
    cmap = font.getBestCmap() or {}
    glyph_set = font.getGlyphSet()
    order = font.getGlyphOrder()
    print("font %d %d %d" % (font["head"].unitsPerEm, font["OS/2"].usWinAscent, font["OS/2"].usWinDescent))
    for code in job["chars"]:
        name = cmap.get(code, order[0])
        pen = AreaPen(glyph_set)
        glyph_set[name].draw(pen)
        contours = []
        if "glyf" in font:
            glyph = font["glyf"][name]
            if glyph.numberOfContours != 0:
                coordinates, ends, flags = glyph.getCoordinates(font["glyf"])
                start = 0
                for end in ends:
                    contours.append([(coordinates[i][0], coordinates[i][1], flags[i] & 1)
                                     for i in range(start, end + 1)])
                    start = end + 1
        print("glyph %d %d %r %d" % (code, font["hmtx"][name][0], pen.value, len(contours)))
        for contour in contours:
            print("contour %d %s" % (len(contour), " ".join("%d %d %d" % p for p in contour)))


if __name__ == "__main__":
    main(sys.argv[1])
