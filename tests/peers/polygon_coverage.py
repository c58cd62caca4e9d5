#!/usr/bin/python3
"""Per-pixel area of a polygon under a fill rule, computed with Shapely as an outside reference.

Input (JSON file named on the command line):
  {"width": W, "height": H, "rule": "evenodd" | "nonzero", "contours": [[[x, y], ...], ...]}
Output: H lines of W areas (0..1), pixel (x, y) being the square [x, x + 1) x [y, y + 1).
Exit code 77 when Shapely is missing, so that the calling test can skip.
"""
import json
import sys

try:
    from shapely.geometry import LineString, Point, box
    from shapely.ops import polygonize, unary_union
    from shapely.prepared import prep
except ImportError:
    sys.exit(77)


def winding_number(point, contour):
    """Winding number of the contour (closed implicitly) around the point."""
    px, py = point
    w = 0
    n = len(contour)
    for i in range(n):
        x0, y0 = contour[i]
        x1, y1 = contour[(i + 1) % n]
        cross = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0)
        if y0 <= py < y1 and cross > 0:
            w += 1
        elif y1 <= py < y0 and cross < 0:
            w -= 1
    return w


def filled_region(contours, rule):
    # Node every edge against every other, so that each face of the arrangement has one winding number.
    lines = []
    for c in contours:
        if len(c) < 3:
            continue
        for i in range(len(c)):
            a, b = c[i], c[(i + 1) % len(c)]
            if a != b:
                lines.append(LineString([a, b]))
    faces = polygonize(unary_union(lines))
    kept = []
    for face in faces:
        p = face.representative_point()
        w = sum(winding_number((p.x, p.y), c) for c in contours if len(c) >= 3)
        if (rule == "nonzero" and w != 0) or (rule == "evenodd" and w % 2 != 0):
            kept.append(face)
    return unary_union(kept)


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    region = filled_region(job["contours"], job["rule"])
    prepared = prep(region)

    def area(x, y):
        pixel = box(x, y, x + 1, y + 1)
        if not prepared.intersects(pixel):
            return 0.0
        if prepared.contains(pixel):
            return 1.0
        return region.intersection(pixel).area

    for y in range(job["height"]):
        print(" ".join("%.9f" % area(x, y) for x in range(job["width"])))


if __name__ == "__main__":
    main()
