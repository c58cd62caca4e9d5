#!/usr/bin/python3
"""Checks a PNG of an opaque page against the pixels it was written from and against other writers:
png_writers.py OURS.png RAW WIDTH HEIGHT FOLDER
RAW holds the page's pixels as 32-bit words in memory order (B, G, R, A bytes on this machine), the layout
cairo's ARGB32 image surface takes. Prints "same" or "different" (Pillow's reading of OURS against RAW),
then the byte sizes of OURS, of Pillow's RGBA file of the same pixels at zlib level 9 (libpng's adaptive
filters, row by row), and of the file cairo_surface_write_to_png wrote (which stores an opaque picture as
RGB, without the alpha channel)."""
import os
import sys

import cairo
from PIL import Image

ours, raw, width, height, folder = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
data = bytearray(open(raw, "rb").read())
image = Image.open(ours).convert("RGBA")
expected = Image.frombuffer("RGBA", (width, height), bytes(data), "raw", "BGRA", 0, 1)
same = image.size == (width, height) and image.tobytes() == expected.tobytes()
pillow = os.path.join(folder, "pillow.png")
expected.save(pillow, compress_level=9)
# The page is opaque: premultiplied and straight pixels are the same numbers.
theirs = os.path.join(folder, "cairo.png")
surface = cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, width, height, width * 4)
surface.write_to_png(theirs)
print("same" if same else "different", os.path.getsize(ours), os.path.getsize(pillow), os.path.getsize(theirs))
