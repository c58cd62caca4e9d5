#!/usr/bin/python3
"""Colour blocks for the screen colour picker's test on a virtual display, and the check of its magnifier.

Job (JSON):
  {"make": "<png>"}  writes a 200 x 200 PNG of four 100 x 100 blocks (see BLOCKS) and prints "made"
  {"shot": "<png>", "left": x, "top": y, "block": 16, "pixels": [[r, g, b] x 9]}
      finds in the screenshot the 3 x 3 blocks of the magnifier whose top left is (left, top): each block
      (block x block pixels, clipped to the magnifier's box of "width" x "height") must be one colour, the
      sampled pixel's; prints one line per block, "ok" or what it found instead.
Exits 77 without Pillow.
"""
import json
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit(77)

# Top left, top right, bottom left, bottom right.
BLOCKS = [(200, 30, 40), (20, 180, 60), (30, 40, 210), (230, 220, 20)]

job = json.load(open(sys.argv[1]))
if "make" in job:
    image = Image.new("RGB", (200, 200))
    for i, color in enumerate(BLOCKS):
        image.paste(color, (100 * (i % 2), 100 * (i // 2), 100 * (i % 2) + 100, 100 * (i // 2) + 100))
    image.save(job["make"])
    print("made")
    sys.exit(0)

shot = Image.open(job["shot"]).convert("RGB")
left, top, side = job["left"], job["top"], job["block"]
width, height = job["width"], job["height"]
for j in range(3):
    for i in range(3):
        expected = tuple(job["pixels"][j * 3 + i])
        seen = set()
        for y in range(top + j * side, min(top + (j + 1) * side, top + height)):
            for x in range(left + i * side, min(left + (i + 1) * side, left + width)):
                seen.add(shot.getpixel((x, y)))
        if seen == {expected}:
            print("ok")
        else:
            print("block %d,%d: expected %s, found %s" % (i, j, expected, sorted(seen)[:4]))
