#!/usr/bin/env python3
"""Hue, saturation and lightness offsets through Python's colorsys, as an outside check of the HSL effect.

Input: a JSON file {"cases": [[r, g, b, dh, ds, dl], ...]}. Output: one line "r g b" per case: the colour
converted to HLS, the hue moved by dh (wrapping round), saturation and lightness moved by ds and dl (clamped to
0..1), and converted back, each channel rounded half to even from 255 x value.
"""
import colorsys
import json
import math
import sys

with open(sys.argv[1]) as f:
    cases = json.load(f)["cases"]
for r, g, b, dh, ds, dl in cases:
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    h = h + dh
    h -= math.floor(h)
    s = min(1.0, max(0.0, s + ds))
    l = min(1.0, max(0.0, l + dl))
    out = colorsys.hls_to_rgb(h, l, s)
    print(" ".join(str(min(255, max(0, round(255 * v)))) for v in out))
