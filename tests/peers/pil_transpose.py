#!/usr/bin/env python3
"""Quarter turns and mirrors of a raw RGBA picture by Pillow, as an outside check of our own.

usage: pil_transpose.py WIDTH HEIGHT INPUT.raw OUTPUT_PREFIX
Writes OUTPUT_PREFIX<name>.raw for each operation, with its width and height in OUTPUT_PREFIX<name>.size.
"""
import sys

from PIL import Image

OPERATIONS = {
    "ccw": Image.Transpose.ROTATE_90,
    "cw": Image.Transpose.ROTATE_270,
    "180": Image.Transpose.ROTATE_180,
    "fliph": Image.Transpose.FLIP_LEFT_RIGHT,
    "flipv": Image.Transpose.FLIP_TOP_BOTTOM,
}


def main():
    width, height, source, prefix = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    with open(source, "rb") as f:
        image = Image.frombytes("RGBA", (width, height), f.read())
    for name, operation in OPERATIONS.items():
        result = image.transpose(operation)
        with open(prefix + name + ".raw", "wb") as f:
            f.write(result.tobytes())
        with open(prefix + name + ".size", "w") as f:
            f.write("%d %d" % result.size)


if __name__ == "__main__":
    main()
