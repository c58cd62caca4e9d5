#!/usr/bin/python3
"""Reads a page picture with Pillow and prints what a person would check of it, on one line:
width height opaque|see-through left right top bottom closed|open red green blue
where left..bottom bound the black pixels, "closed" says they form a whole rectangle outline, and the
colour is the picture's centre pixel."""
import sys

from PIL import Image

image = Image.open(sys.argv[1])
opaque = "opaque"
if image.mode in ("RGBA", "LA") or "transparency" in image.info:
    alpha = image.convert("RGBA").getchannel("A")
    if alpha.getextrema()[0] < 255:
        opaque = "see-through"
rgb = image.convert("RGB")
width, height = rgb.size


def black(x, y):
    return all(channel < 40 for channel in rgb.getpixel((x, y)))


points = [(x, y) for y in range(height) for x in range(width) if black(x, y)]
if not points:
    print(width, height, opaque, "none")
    sys.exit(0)
left = min(x for x, _ in points)
right = max(x for x, _ in points)
top = min(y for _, y in points)
bottom = max(y for _, y in points)
closed = all(black(x, top) and black(x, bottom) for x in range(left, right + 1)) and all(
    black(left, y) and black(right, y) for y in range(top, bottom + 1))
centre = rgb.getpixel((width // 2, height // 2))
print(width, height, opaque, left, right, top, bottom, "closed" if closed else "open", *centre)
