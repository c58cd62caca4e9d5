#!/usr/bin/env python3
"""Outside checks of the print and output tests.

zip-first FILE              the first entry of a ZIP: "<name> <stored|deflated>"
mark-box PDF DPI            renders page 1 at DPI and prints the bounding box (in points) of its non-white
                            pixels: "left top right bottom"
colours PDF DPI X,Y ...     renders each page at DPI and prints, per page, the RGB of the given points
                            (fractions of the page's width and height): "r,g,b r,g,b ..." per line
"""
import glob
import os
import subprocess
import sys
import tempfile
import zipfile

from PIL import Image


def render(pdf, dpi, folder):
    subprocess.run(["pdftoppm", "-r", str(dpi), "-png", pdf, os.path.join(folder, "p")], check=True)
    return sorted(glob.glob(os.path.join(folder, "p*.png")))


def main():
    command = sys.argv[1]
    if command == "zip-first":
        with zipfile.ZipFile(sys.argv[2]) as archive:
            first = archive.infolist()[0]
            kind = "stored" if first.compress_type == zipfile.ZIP_STORED else "deflated"
            print(first.filename, kind)
    elif command == "mark-box":
        dpi = float(sys.argv[3])
        with tempfile.TemporaryDirectory() as folder:
            image = Image.open(render(sys.argv[2], int(dpi), folder)[0]).convert("L")
            box = image.point(lambda v: 255 if v < 200 else 0).getbbox()
            if box is None:
                print("none")
            else:
                print(" ".join("%.1f" % (v * 72.0 / dpi) for v in box))
    elif command == "colours":
        dpi = int(sys.argv[3])
        points = [tuple(float(v) for v in p.split(",")) for p in sys.argv[4:]]
        with tempfile.TemporaryDirectory() as folder:
            for page in render(sys.argv[2], dpi, folder):
                image = Image.open(page).convert("RGB")
                w, h = image.size
                print(" ".join("%d,%d,%d" % image.getpixel((min(w - 1, int(x * w)), min(h - 1, int(y * h))))
                               for x, y in points))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
