#!/usr/bin/python3
"""Which shape and which selection handle lie under client pixels, computed with Shapely as an outside
reference for hit testing.

Input (JSON file named on the command line):
  {"dpm": D, "window": [WL, WT],
   "root": {"left": L, "top": T, "angle": A, "width": W, "height": H,
            "allowResize": bool, "allowRotate": bool, "children": [...]},
   "points": [[x, y], ...]}
A box (0, 0)-(W, H) sits in its parent's frame at (L, T), turned by A degrees counter-clockwise on the
screen (y down) about its top-left corner; root millimetres become client pixels as ((x - WL) D, (y - WT) D).
Corners are rounded to whole pixels (half to even); pixel (x, y) is in a box when its centre (x + .5, y + .5)
is inside the rounded polygon.

Output: one line per point: "<found> <inside...> <hits...> <handles...>", each list with one entry per box
in depth-first order (root first):
  found: the depth-first index of the shape the recursive search finds, or -1;
  inside: 1 / 0 (? when the pixel centre lies on the polygon's boundary);
  hits: 1 / 0 / ? whether the pixel is in the box and any of the 21 hit offsets around it lies inside the
        outline (the box, or with "band": true the strip from 40 % to 60 % of the box's height);
  handles: the handle kind for a selected box with the four-corner painter (? near a tie).
Exit code 77 when Shapely is missing.
"""
import json
import math
import sys

try:
    from shapely import affinity
    from shapely.geometry import LineString, Point, Polygon
except ImportError:
    sys.exit(77)

OFFSETS = [(0, 0)]
for i in (4, 3, 2, 1):
    OFFSETS += [(i, 0), (-i, 0), (0, i), (0, -i)]
OFFSETS += [(3, 3), (-3, 3), (3, -3), (-3, -3)]
EPS = 1e-6


def flatten(node, chain, out):
    frames = [(node["left"], node["top"], node["angle"])] + chain
    entry = dict(node, frames=frames, index=len(out), kids=[])
    out.append(entry)
    for child in node.get("children", []):
        entry["kids"].append(flatten(child, frames, out))
    return entry


def to_client(entry, x, y, job):
    """A point of the box's own frame in client pixels."""
    p = Point(x, y)
    for left, top, angle in entry["frames"]:
        # Shapely turns counter-clockwise with y up; with y down that is clockwise on the screen.
        p = affinity.translate(affinity.rotate(p, -angle, origin=(0, 0)), left, top)
    return ((p.x - job["window"][0]) * job["dpm"], (p.y - job["window"][1]) * job["dpm"])


def box_polygon(entry, job, top=0.0, bottom=None):
    w, h = entry["width"], entry["height"]
    bottom = h if bottom is None else bottom
    corners = [to_client(entry, x, y, job) for x, y in ((0, top), (0, bottom), (w, bottom), (w, top))]
    return Polygon([(round(x), round(y)) for x, y in corners])


def outline_polygon(entry, job):
    """The box, or with "band" the strip from 40 % to 60 % of its height."""
    if not entry.get("band"):
        return box_polygon(entry, job)
    return box_polygon(entry, job, 0.4 * entry["height"], 0.6 * entry["height"])


def inside(poly, x, y):
    c = Point(x + 0.5, y + 0.5)
    if poly.area > 0 and poly.exterior.distance(c) < EPS:
        return None
    return poly.area > 0 and poly.contains(c)


def pt_in_shape(box, outline, x, y):
    here = inside(box, x, y)
    if here is not True:
        return here
    answers = [inside(outline, x + dx, y + dy) for dx, dy in OFFSETS]
    if True in answers:
        return True
    return None if None in answers else False


def find(entry, polys, x, y):
    """Returns (found index or -1, hit, certain)."""
    here = inside(polys[entry["index"]], x, y)
    if here is None:
        return None
    if not here:
        return -1, False
    for kid in reversed(entry["kids"]):
        r = find(kid, polys, x, y)
        if r is None:
            return None
        if r[1]:
            return r
    if entry["kids"]:
        return entry["index"], False
    return entry["index"], True


def handle_layout(entry, job):
    """The handle rectangles, their kinds, the drag lines and the outer bound in client pixels; None when a
    rectangle edge falls on a rounding tie."""
    w, h = entry["width"], entry["height"]
    handles = [((0, 0), 2), ((0, h), 4), ((w, h), 6), ((w, 0), 8)]
    if entry["allowRotate"]:
        handles.append(((1.03 * w, h / 2), 10))
    centres = [to_client(entry, hx, hy, job) for (hx, hy), _ in handles]
    rects = []
    for cx, cy in centres:
        for v in (cx - 3, cy - 3, cx + 4, cy + 4):
            if abs(v - math.floor(v) - 0.5) < EPS:
                return None
        rects.append((round(cx - 3), round(cy - 3), round(cx + 4), round(cy + 4)))
    corners = [to_client(entry, a, b, job) for a, b in ((0, 0), (0, h), (w, h), (w, 0))]
    xs = [c[0] for c in corners]
    ys = [c[1] for c in corners]
    bound = [round(min(xs) - 0.5), round(min(ys) - 0.5), round(max(xs) + 0.5), round(max(ys) + 0.5)]
    for r in rects:
        bound = [min(bound[0], r[0]), min(bound[1], r[1]), max(bound[2], r[2]), max(bound[3], r[3])]
    lines = [(LineString([centres[a], centres[b]]), kind) for a, b, kind in ((0, 1, 3), (1, 2, 5), (2, 3, 7), (3, 0, 9))]
    return [kind for _, kind in handles], rects, lines, bound


def handle_kind(entry, layout, x, y):
    if layout is None:
        return "?"
    kinds, rects, lines, bound = layout
    if not (bound[0] <= x < bound[2] and bound[1] <= y < bound[3]):
        return 0

    def allowed(kind):
        return 0 if (2 <= kind <= 9 or kind == 11) and not entry["allowResize"] else kind

    for kind, (l, t, r, b) in zip(kinds, rects):
        if l <= x < r and t <= y < b and allowed(kind):
            return allowed(kind)
    p = Point(x, y)
    for line, kind in lines:
        d2 = line.distance(p) ** 2
        if abs(d2 - 10) < 1e-4:
            return "?"
        if d2 < 10 and allowed(kind):
            return allowed(kind)
    return 0


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    boxes = []
    root = flatten(job["root"], [tuple(f) for f in job.get("chain", [])], boxes)
    polys = [box_polygon(b, job) for b in boxes]
    outlines = [outline_polygon(b, job) for b in boxes]
    layouts = [handle_layout(b, job) for b in boxes]
    for x, y in job["points"]:
        r = find(root, polys, x, y)
        found = "?" if r is None else str(r[0] if r[1] else -1)
        ins = ["?" if v is None else str(int(v)) for v in (inside(p, x, y) for p in polys)]
        hits = ["?" if v is None else str(int(v)) for v in (pt_in_shape(p, o, x, y) for p, o in zip(polys, outlines))]
        kinds = [str(handle_kind(b, l, x, y)) for b, l in zip(boxes, layouts)]
        print(" ".join([found] + ins + hits + kinds))


main()
