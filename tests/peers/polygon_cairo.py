#!/usr/bin/python3
"""Renders filled and stroked polygons with cairo, as an outside reference for the polygon shapes.

Input (JSON file named on the command line):
  {"width": W, "height": H, "output": "path of the raw result",
   "layers": [{"contours": [[[x, y], ...], ...], "rule": "evenodd" | "nonzero",
               "rgba": [r, g, b, a],            (0..255)
               "stroke": 0 | width in pixels,   (0: fill the contours; else stroke them, mitre limit 2)
               "closed": true | false}, ...]}
Layers are drawn in order with the "over" operator onto a transparent W x H surface, pixel (x, y) being the
square [x, x + 1) x [y, y + 1). The output file receives W x H pixels, row by row, as premultiplied
R, G, B, A bytes. Prints "ok". Exit code 77 when pycairo is missing, so that the calling test can skip.
"""
import json
import sys

try:
    import cairo
    import numpy
except ImportError:
    sys.exit(77)


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    width, height = job["width"], job["height"]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    for layer in job["layers"]:
        ctx.new_path()
        for contour in layer["contours"]:
            if not contour:
                continue
            ctx.move_to(*contour[0])
            for x, y in contour[1:]:
                ctx.line_to(x, y)
            if layer.get("closed", True):
                ctx.close_path()
        r, g, b, a = (v / 255.0 for v in layer["rgba"])
        ctx.set_source_rgba(r, g, b, a)
        if layer.get("stroke", 0) > 0:
            ctx.set_line_width(layer["stroke"])
            ctx.set_line_join(cairo.LINE_JOIN_MITER)
            ctx.set_miter_limit(2.0)
            ctx.set_line_cap(cairo.LINE_CAP_BUTT)
            ctx.stroke()
        else:
            rule = cairo.FILL_RULE_EVEN_ODD if layer["rule"] == "evenodd" else cairo.FILL_RULE_WINDING
            ctx.set_fill_rule(rule)
            ctx.fill()
    surface.flush()
    stride = surface.get_stride()
    words = numpy.frombuffer(surface.get_data(), dtype=numpy.uint32).reshape(height, stride // 4)[:, :width]
    # cairo keeps native 32-bit words 0xAARRGGBB.
    rgba = numpy.stack([(words >> 16) & 255, (words >> 8) & 255, words & 255, words >> 24], axis=-1)
    with open(job["output"], "wb") as f:
        f.write(rgba.astype(numpy.uint8).tobytes())
    print("ok")


main()
