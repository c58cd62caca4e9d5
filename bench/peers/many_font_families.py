#!/usr/bin/env python3
"""Writes COUNT small TrueType fonts, each of a family of its own, and a fontconfig file that sees only them.

Usage: many_font_families.py SOURCE_TTF OUTDIR COUNT

Each font is SOURCE_TTF cut down to the letters "Sigil" (fontTools' subsetter) and renamed "Bench Family NNNN".
OUTDIR/fonts.conf lists OUTDIR/fonts. Fonts already written are kept, so a second run costs nothing.
"""

import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def main(source, out, count):
    fonts = os.path.join(out, "fonts")
    os.makedirs(fonts, exist_ok=True)
    base = None
    for i in range(count):
        path = os.path.join(fonts, "bench%04d.ttf" % i)
        if os.path.exists(path):
            continue
        if base is None:
            font = TTFont(source)
            subsetter = subset.Subsetter(subset.Options())
            subsetter.populate(text="Sigil ")
            subsetter.subset(font)
            base = os.path.join(out, "base.ttf")
            font.save(base)
        font = TTFont(base)
        family = "Bench Family %04d" % i
        for record in font["name"].names:
            if record.nameID in (1, 4, 16):
                record.string = family
            elif record.nameID == 6:
                record.string = family.replace(" ", "")
        font.save(path)
    with open(os.path.join(out, "fonts.conf"), "w") as f:
        f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                '<fontconfig>\n  <cachedir>%s</cachedir>\n  <dir>%s</dir>\n</fontconfig>\n'
                % (os.path.join(out, "cache"), fonts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3])))
