#!/usr/bin/env python3
"""TIFF files for the TIFF tests: the expected bytes of our writer, and files from ImageMagick and tiffcp.

usage: tiff_peers.py layout WIDTH HEIGHT OUTPUT
    The file our writer makes of the test picture (see pattern), every byte laid out here with struct.
usage: tiff_peers.py fixtures FOLDER
    TIFF variants written by ImageMagick and tiffcp into FOLDER, each NAME.tif with NAME.rgba beside it
    (ImageMagick's pixels of its first page, see picture_fixtures.py for the layout), and FOLDER/manifest.txt
    with one NAME per line.
"""
import struct
import subprocess
import sys


def pattern(width, height):
    """The test picture's colours: red grows along x, green along y, blue mixes both."""
    for y in range(height):
        for x in range(width):
            yield ((x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1), ((x + y) * 97) % 256)


def layout(width, height):
    pixels = b"".join(bytes(rgb) for rgb in pattern(width, height))
    head = b"II" + struct.pack("<HI", 42, 0)
    head += struct.pack("<II", 877, 10) + struct.pack("<II", 877, 10)
    # The Software text ends with its zero; one byte of padding puts the pixels on a word boundary.
    head += struct.pack("<HHH", 8, 8, 8) + b"Palevinter\0" + b"\0"
    assert len(head) == 42
    directory_at = 42 + len(pixels)
    short = lambda tag, value: struct.pack("<HHIHH", tag, 3, 1, value, 0)
    long_ = lambda tag, value: struct.pack("<HHII", tag, 4, 1, value)
    entries = [
        long_(254, 0), short(256, width), short(257, height),
        struct.pack("<HHII", 258, 3, 3, 24), short(259, 1), short(262, 2), long_(273, 42), short(277, 3),
        long_(278, height), long_(279, 3 * width * height),
        struct.pack("<HHII", 282, 5, 1, 8), struct.pack("<HHII", 283, 5, 1, 16), short(284, 1), short(296, 2),
        struct.pack("<HHII", 305, 2, 11, 30),
    ]
    data = head + pixels + struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    return data[:4] + struct.pack("<I", directory_at) + data[8:]


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fixtures(folder):
    width, height = 37, 23
    with open(f"{folder}/source.rgba", "wb") as f:
        f.write(b"".join(bytes(rgb) + bytes([255]) for rgb in pattern(width, height)))
    # Semi-transparent pixels stay at alpha 128 and above, where 8-bit premultiplied colour keeps its
    # precision; fully transparent ones lose their colour in every reader.
    with open(f"{folder}/alpha.rgba", "wb") as f:
        f.write(b"".join(bytes(rgb) + bytes([0 if (x + y) % 5 == 0 else 128 + (x * 7 + y * 11) % 128])
                         for (x, y), rgb in zip(((x, y) for y in range(height) for x in range(width)),
                                                pattern(width, height))))
    source = ["-size", f"{width}x{height}", "-depth", "8", f"RGBA:{folder}/source.rgba", "-alpha", "off"]
    alpha = ["-size", f"{width}x{height}", "-depth", "8", f"RGBA:{folder}/alpha.rgba"]
    variants = {
        "plain": source,
        "palette": source + ["-colors", "16", "-type", "Palette"],
        "depth16": source + ["-depth", "16"],
        "lzw": source + ["-compress", "LZW"],
        "jpeg": source + ["-compress", "JPEG", "-quality", "92"],
        "bigendian": source + ["-endian", "MSB"],
        "cmyk": source + ["-colorspace", "CMYK"],
        "associated": alpha + ["-define", "tiff:alpha=associated"],
        "unassociated": alpha + ["-define", "tiff:alpha=unassociated"],
    }
    names = []
    for name, arguments in variants.items():
        run("convert", *arguments, f"{folder}/{name}.tif")
        names.append(name)
    run("tiffcp", "-t", "-w", "16", "-l", "16", f"{folder}/lzw.tif", f"{folder}/tiled.tif")
    run("tiffcp", "-B", "-c", "lzw:2", f"{folder}/plain.tif", f"{folder}/tiffcp_bigendian.tif")
    run("tiffcp", f"{folder}/plain.tif", f"{folder}/cmyk.tif", f"{folder}/twopages.tif")
    names += ["tiled", "tiffcp_bigendian", "twopages"]
    for name in names:
        ppm = subprocess.run(["convert", f"{folder}/{name}.tif[0]", "-depth", "8", "RGBA:-"], check=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        with open(f"{folder}/{name}.rgba", "wb") as f:
            f.write(struct.pack("<II", width, height) + ppm)
    with open(f"{folder}/manifest.txt", "w") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "layout":
        with open(sys.argv[4], "wb") as f:
            f.write(layout(int(sys.argv[2]), int(sys.argv[3])))
    elif sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    else:
        sys.exit(__doc__)
