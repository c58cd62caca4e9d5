#!/usr/bin/python3
"""Counts a raw 32-bit picture's channels with Pillow, independently of the program's own counting.

The job is JSON: {"raw": FILE, "width": W, "height": H}, FILE holding W x H pixels of the bytes blue, green,
red, alpha. Prints three lines, the red, green and blue histograms (256 counts each, space-separated), as
Pillow's Image.histogram() gives them.
"""
import json
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit(77)


def main(argv):
    with open(argv[1]) as f:
        job = json.load(f)
    with open(job["raw"], "rb") as f:
        data = f.read()
    image = Image.frombytes("RGBA", (job["width"], job["height"]), data, "raw", "BGRA")
    counts = image.histogram()
    for channel in range(3):
        print(" ".join(str(n) for n in counts[256 * channel:256 * (channel + 1)]))


if __name__ == "__main__":
    main(sys.argv)
