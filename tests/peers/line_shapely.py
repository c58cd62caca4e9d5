#!/usr/bin/python3
"""Checks line outlines with Shapely: validity, symmetry about the line's axis and containment.

Input (JSON file named on the command line):
  {"axis": [[x0, y0], [x1, y1]],
   "outlines": {"name": [[x, y], ...], ...},
   "inside": [["inner name", "outer name"], ...]}
Prints one line per outline, "outline NAME VALID AREA ASYMMETRY", VALID being 1 or 0 and ASYMMETRY the area
of the outline's symmetric difference with its mirror image about the axis, divided by its area; then one
line per pair, "inside INNER OUTER RESULT", RESULT 1 when the inner outline lies within the outer one (to
1e-4 of a unit, for single-precision vertices). Exit code 77 when Shapely is missing.
"""
import json
import math
import sys

try:
    from shapely.affinity import affine_transform
    from shapely.geometry import Polygon
except ImportError:
    sys.exit(77)


def mirror(geometry, axis):
    (x0, y0), (x1, y1) = axis
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    # Reflection about the line through (x0, y0) along u: p' = 2 (p.u) u - p, about that point.
    a, b, d = 2 * ux * ux - 1, 2 * ux * uy, 2 * uy * uy - 1
    xoff = x0 - (a * x0 + b * y0)
    yoff = y0 - (b * x0 + d * y0)
    return affine_transform(geometry, [a, b, b, d, xoff, yoff])


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    outlines = {name: Polygon(points) for name, points in job["outlines"].items()}
    for name, outline in outlines.items():
        valid = outline.is_valid
        asymmetry = -1.0
        if valid and outline.area > 0:
            asymmetry = outline.symmetric_difference(mirror(outline, job["axis"])).area / outline.area
        print("outline %s %d %.9g %.9g" % (name, 1 if valid else 0, outline.area, asymmetry))
    for inner, outer in job.get("inside", []):
        result = outlines[inner].within(outlines[outer].buffer(1e-4))
        print("inside %s %s %d" % (inner, outer, 1 if result else 0))


main()
