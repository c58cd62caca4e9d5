#!/usr/bin/python3
"""Reads exported pictures with Pillow, independently of the program's own readers.

  export_checks.py info FILE            -> "W H MODE" (mode as Pillow reads it)
  export_checks.py alpha FILE X Y       -> the alpha at (X, Y) (255 for a picture without alpha)
  export_checks.py grey FILE            -> "grey" when R = G = B for every pixel, else the first bad pixel
  export_checks.py pixel FILE X Y       -> "R G B"
  export_checks.py bmpdepth FILE        -> biBitCount of a BMP, read from its header
  export_checks.py interlace FILE       -> the PNG interlace method from IHDR (0 none, 1 Adam7)
  export_checks.py diff A B             -> the mean absolute difference of the RGB channels, A resized to B
  export_checks.py same A B             -> "same" when A and B have the same size and pixels, else where not
"""
import struct
import sys

from PIL import Image, ImageChops, ImageStat


def main(argv):
    command, path = argv[1], argv[2]
    if command == "info":
        with Image.open(path) as image:
            print(image.size[0], image.size[1], image.mode)
    elif command == "alpha":
        with Image.open(path) as image:
            rgba = image.convert("RGBA")
            print(rgba.getpixel((int(argv[3]), int(argv[4])))[3])
    elif command == "grey":
        with Image.open(path) as image:
            rgb = image.convert("RGB")
            r, g, b = rgb.split()
            if ImageChops.difference(r, g).getbbox() or ImageChops.difference(g, b).getbbox():
                box = ImageChops.difference(r, g).getbbox() or ImageChops.difference(g, b).getbbox()
                print("colour at", box[0], box[1], rgb.getpixel((box[0], box[1])))
            else:
                print("grey")
    elif command == "pixel":
        with Image.open(path) as image:
            print(*image.convert("RGB").getpixel((int(argv[3]), int(argv[4]))))
    elif command == "bmpdepth":
        with open(path, "rb") as f:
            header = f.read(30)
        print(struct.unpack_from("<H", header, 28)[0])
    elif command == "interlace":
        with open(path, "rb") as f:
            data = f.read(33)
        print(data[28])
    elif command == "diff":
        with Image.open(path) as a, Image.open(argv[3]) as b:
            b = b.convert("RGB")
            a = a.convert("RGB").resize(b.size)
            stat = ImageStat.Stat(ImageChops.difference(a, b))
            print("%.3f" % (sum(stat.mean) / 3))
    elif command == "same":
        with Image.open(path) as a, Image.open(argv[3]) as b:
            a, b = a.convert("RGBA"), b.convert("RGBA")
            if a.size != b.size:
                print("sizes", a.size, b.size)
            else:
                box = ImageChops.difference(a, b).getbbox()
                print("same" if box is None else "differ in %d %d %d %d" % box)
    else:
        print("unknown command", command)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
