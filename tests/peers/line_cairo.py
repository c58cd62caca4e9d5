#!/usr/bin/python3
"""Draws lines with arrow heads with cairo from their description, as an outside reference for the line shape.

Input (JSON file named on the command line), all lengths in pixels:
  {"width": W, "height": H, "output": "path of the raw result", "rgba": [r, g, b, a],
   "lines": [{"a": [x, y], "b": [x, y], "lineWidth": w,
              "heads": [{"style": "NoArrow" | "Arrow" | "OpenArrow" | "StealthArrow" | "Diamond" | "Oval",
                         "width": full width, "length": length along the line}, (head at a)
                        {...}]}]}                                                  (head at b)
Each line is built from figures, not from the shape's outline:
  - the body, the outline of a butt-capped stroke of lineWidth between the bases of the two heads;
  - Arrow: the triangle of the head; OpenArrow: that triangle less the two notches beside the body whose
    inner edges run parallel to the outer ones, leaving arms as thick as the line; StealthArrow: the same
    with curved notch edges; Diamond: the rhombus from the body's corners at the base to the tip, widest
    halfway; Oval: the ellipse of the head's length and width, drawn with cairo's arc, the body running
    into it up to its centre;
  - a head no wider than the line is a square end; a head is at most 0.7 of the line long.
All figures of one line form one path, filled with the non-zero rule (notches wound the other way).
Output: W x H pixels, row by row, premultiplied R, G, B, A bytes. Prints "ok". Exit code 77 when pycairo
or numpy is missing.
"""
import json
import math
import sys

try:
    import cairo
    import numpy
except ImportError:
    sys.exit(77)


def area(points):
    s = 0.0
    for i in range(len(points)):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % len(points)]
        s += x0 * y1 - x1 * y0
    return s / 2


def polygon(ctx, points, positive=True):
    """A closed sub-path wound so that it adds (positive) or removes coverage under the non-zero rule."""
    if (area(points) > 0) != positive:
        points = points[::-1]
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def head(ctx, a, b, line_width, spec):
    """Adds the head at a of the line from b; returns the point where the body ends."""
    ax, ay = a
    length = math.hypot(ax - b[0], ay - b[1])
    ux, uy = (ax - b[0]) / length, (ay - b[1]) / length
    nx, ny = -uy, ux
    style, width = spec["style"], spec["width"]
    if width <= line_width:
        style = "NoArrow"
    h = 0.0 if style == "NoArrow" else min(spec["length"], 0.7 * length)

    def at(s, d):
        """The point s along the line from the head's base towards its tip and d across."""
        return (ax - ux * h + ux * s + nx * d, ay - uy * h + uy * s + ny * d)

    half, lw2 = width / 2, line_width / 2
    if style in ("Arrow", "OpenArrow", "StealthArrow"):
        polygon(ctx, [at(0, -half), at(h, 0), at(0, half)])
    if style in ("OpenArrow", "StealthArrow"):
        t = 2 * h / width
        k = max(0.0, h - (math.sqrt(t * t + 1) + t / 2) * line_width)
        # The notches' back edges lie on the triangle's base; a thousandth of a pixel in front of it, so
        # that cairo never meets the two collinear edges of opposite winding (which leave stray pixels).
        e = 1e-3
        if k > 0:
            for side in (-1, 1):
                if style == "OpenArrow":
                    notch = [at(e, side * lw2), at(k, side * lw2), at(e, side * (lw2 + k / t - e * t))]
                else:
                    m = half - 0.75 * line_width - k / t
                    # From the body's edge k ahead of the base, curving out and back to the base.
                    notch = [at(e, side * lw2)]
                    steps = 400
                    for i in range(steps + 1):
                        th = math.pi / 2 * i / steps
                        c, s = math.cos(th), math.sin(th)
                        notch.append(at(max(k * c, e), side * (lw2 + m * s + (1 - c) * k / t)))
                polygon(ctx, notch, positive=False)
    elif style == "Diamond":
        polygon(ctx, [at(0, -lw2), at(h / 2, -half), at(h, 0), at(h / 2, half), at(0, lw2)])
    elif style == "Oval" and h > 0:
        cx, cy = at(h / 2, 0)
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(math.atan2(uy, ux))
        ctx.scale(h / 2, half)
        ctx.move_to(1, 0)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.close_path()
        ctx.restore()
        # The body runs into the ellipse up to its centre, so that nothing is left out where they meet.
        return at(h / 2, 0)
    return at(0, 0)


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    width, height = job["width"], job["height"]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY)
    for line in job["lines"]:
        ctx.new_path()
        a, b, lw = line["a"], line["b"], line["lineWidth"]
        base0 = head(ctx, a, b, lw, line["heads"][0])
        base1 = head(ctx, b, a, lw, line["heads"][1])
        length = math.hypot(base1[0] - base0[0], base1[1] - base0[1])
        if length > 0:
            ux, uy = (base1[0] - base0[0]) / length, (base1[1] - base0[1]) / length
            nx, ny = -uy * lw / 2, ux * lw / 2
            polygon(ctx, [(base0[0] - nx, base0[1] - ny), (base1[0] - nx, base1[1] - ny),
                          (base1[0] + nx, base1[1] + ny), (base0[0] + nx, base0[1] + ny)])
        r, g, bl, al = (v / 255.0 for v in job["rgba"])
        ctx.set_source_rgba(r, g, bl, al)
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
        ctx.fill()
    surface.flush()
    stride = surface.get_stride()
    words = numpy.frombuffer(surface.get_data(), dtype=numpy.uint32).reshape(height, stride // 4)[:, :width]
    rgba = numpy.stack([(words >> 16) & 255, (words >> 8) & 255, words & 255, words >> 24], axis=-1)
    with open(job["output"], "wb") as f:
        f.write(rgba.astype(numpy.uint8).tobytes())
    print("ok")


main()
