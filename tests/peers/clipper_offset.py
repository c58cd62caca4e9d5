#!/usr/bin/python3
"""Area of a stroke band computed with Clipper (pyclipper) as an outside reference.

Input (JSON file named on the command line):
  {"contours": [[[x, y], ...], ...], "delta": d, "closed": true | false, "miter_limit": m}
Closed lines are offset on both sides (a band of width 2 d around the line), open lines get butt ends;
corners are mitred up to miter_limit x d. Output: the band's area.
Exit code 77 when pyclipper is missing, so that the calling test can skip.
"""
import json
import sys

try:
    import pyclipper
except ImportError:
    sys.exit(77)

SCALE = 1 << 16


def main():
    with open(sys.argv[1]) as f:
        job = json.load(f)
    offset = pyclipper.PyclipperOffset(miter_limit=job["miter_limit"])
    end = pyclipper.ET_CLOSEDLINE if job["closed"] else pyclipper.ET_OPENBUTT
    for c in job["contours"]:
        offset.AddPath([(round(x * SCALE), round(y * SCALE)) for x, y in c], pyclipper.JT_MITER, end)
    paths = offset.Execute(job["delta"] * SCALE)
    print("%.9f" % (sum(pyclipper.Area(p) for p in paths) / SCALE / SCALE))


if __name__ == "__main__":
    main()
