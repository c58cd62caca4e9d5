#!/usr/bin/env python3
"""Text measured and drawn by FreeType itself (python3-freetype): the peer of the plain text shapes' layer.

Job (JSON): {"file": path, "index": face index, "em": pixels per em, "chars": [code points],
             "pens": [pen x per character], "baseline": y, "width": w, "height": h}
Prints "advance <code> <linear advance in pixels>" per character (unhinted, unrounded), then, when a size is
given, "bitmap <w> <h>" and h rows of w two-digit hexadecimal coverage values: each glyph rendered unhinted
and anti-aliased with its origin at (pen, baseline), overlapping glyphs combined by their larger coverage.
Exit code 77 when the module is missing.
"""

import json
import sys

try:
    import freetype
except ImportError:
    sys.exit(77)


def main(path):
    with open(path) as f:
        job = json.load(f)
    face = freetype.Face(job["file"], job.get("index", 0))
    face.set_char_size(int(round(job["em"] * 64)))
    flags = freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP
    for code in job["chars"]:
        face.load_char(code, flags)
        print("advance %d %.6f" % (code, face.glyph.linearHoriAdvance / 65536.0))
    width, height = job.get("width", 0), job.get("height", 0)
    if not width or not height:
        return
    canvas = [[0] * width for _ in range(height)]
    for code, pen in zip(job["chars"], job["pens"]):
        face.load_char(code, flags | freetype.FT_LOAD_RENDER)
        glyph = face.glyph
        bitmap = glyph.bitmap
        left = pen + glyph.bitmap_left
        top = job["baseline"] - glyph.bitmap_top
        for row in range(bitmap.rows):
            y = top + row
            if y < 0 or y >= height:
                continue
            for col in range(bitmap.width):
                x = left + col
                if 0 <= x < width:
                    value = bitmap.buffer[row * bitmap.pitch + col]
                    canvas[y][x] = max(canvas[y][x], value)
    print("bitmap %d %d" % (width, height))
    for row in canvas:
        print("".join("%02x" % v for v in row))


if __name__ == "__main__":
    main(sys.argv[1])
