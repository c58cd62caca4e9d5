#!/usr/bin/python3
"""Draws characters with cairo's own font rendering (FreeType outlines, no hinting), as an outside reference for
polygon text.

Input (JSON file named on the command line):
  {"width": W, "height": H, "output": "path of the raw result", "fontconfig": "fonts.conf to resolve with",
   "family": "Liberation Sans", "size": pixels per em,
   "glyphs": [[UTF-16 code unit, x, y], ...],   (pen position on the baseline, pixels)
   "rgba": [r, g, b, a],                         (0..255, the fill)
   "stroke": 0 | width in pixels, "stroke_rgba": [r, g, b, a]}
The glyphs are filled (non-zero), then, with a stroke width, their outlines are stroked over them (mitre limit
2). Output: W x H pixels, row by row, premultiplied R, G, B, A bytes. Prints "ok". Exit code 77 when pycairo
or numpy is missing, so that the calling test can skip.
"""
import json
import os
import sys


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    # The face must be the one the program under test reads: fontconfig is pinned before cairo loads it.
    os.environ["FONTCONFIG_FILE"] = job["fontconfig"]
    try:
        import cairo
        import numpy
    except ImportError:
        sys.exit(77)
    width, height = job["width"], job["height"]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    options = cairo.FontOptions()
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    ctx.set_font_options(options)
    ctx.select_font_face(job["family"], cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(job["size"])
    ctx.new_path()
    for code, x, y in job["glyphs"]:
        ctx.move_to(x, y)
        ctx.text_path(chr(code))
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.set_source_rgba(*(v / 255.0 for v in job["rgba"]))
    ctx.fill_preserve()
    if job.get("stroke", 0) > 0:
        ctx.set_source_rgba(*(v / 255.0 for v in job["stroke_rgba"]))
        ctx.set_line_width(job["stroke"])
        ctx.set_line_join(cairo.LINE_JOIN_MITER)
        ctx.set_miter_limit(2.0)
        ctx.stroke()
    surface.flush()
    stride = surface.get_stride()
    words = numpy.frombuffer(surface.get_data(), dtype=numpy.uint32).reshape(height, stride // 4)[:, :width]
    rgba = numpy.stack([(words >> 16) & 255, (words >> 8) & 255, words & 255, words >> 24], axis=-1)
    with open(job["output"], "wb") as f:
        f.write(rgba.astype(numpy.uint8).tobytes())
    print("ok")


if __name__ == "__main__":
    main()
