#!/usr/bin/python3
"""Which pixel centres a polygon covers under a fill rule, with Shapely as an outside reference.

Input (JSON file named on the command line): a list of jobs
  [{"rule": "evenodd" | "nonzero", "contours": [[[x, y], ...], ...], "points": [[x, y], ...]}, ...]
Output: one line per job, one character per point: 1 when the centre (x + .5, y + .5) is inside, 0 outside,
? on the boundary.
Exit code 77 when Shapely is missing.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from shapely.geometry import Point
    from polygon_coverage import filled_region
except ImportError:
    sys.exit(77)


def answer(job):
    region = filled_region(job["contours"], job["rule"])
    out = []
    for x, y in job["points"]:
        c = Point(x + 0.5, y + 0.5)
        if not region.is_empty and region.boundary.distance(c) < 1e-9:
            out.append("?")
        else:
            out.append("1" if region.contains(c) else "0")
    return "".join(out)


def main():
    with open(sys.argv[1]) as f:
        jobs = json.load(f)
    for job in jobs:
        print(answer(job))


main()
