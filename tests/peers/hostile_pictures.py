#!/usr/bin/env python3
"""Writes tiny pictures that claim huge sizes into a folder; none of them holds the data its size needs.

    hostile_pictures.py <folder>

screen.gif   35 bytes: a 1 x 1 frame on a 16384 x 16383 screen
tworows.png  a 16384 x 16384 RGBA header followed by two rows of data
codec.zpk    a 16384 x 16384 ZPK header whose compression byte names no codec
runs.bmp     8-bit run-length data for 8388645 x 23 pixels that ends at once
frame.jpg    a 32805 x 5888 JPEG frame with two bytes of scan data
strips.tif   a 16384 x 16384 RGB deflate TIFF whose 64 strips all point at one strip's 12 KB of data
full.gif     a 16384 x 16384 interlaced GIF (about 200 KB) that holds every pixel: red, with the top left
             4 x 4 block's first row red, blue, transparent, transparent (written by Pillow)
stripes.gif  a 64 x 8 GIF, not interlaced, of red and blue columns in turn (written by Pillow)
bits.png     a 16384 x 16384 red picture of one bit a pixel (about 33 KB) that holds every pixel
adam7.png    the same picture interlaced
"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def tiff(width, height, rows_per_strip, strips, samples=3):
    """A little-endian TIFF of 8-bit samples, deflate-coded; strips is a list of (data, count of strips that
    share it)."""
    data = b"".join(d for d, _ in strips)
    offsets, counts, at = [], [], 8
    for d, shared in strips:
        offsets += [at] * shared
        counts += [len(d)] * shared
        at += len(d)
    ifd_at = at + (at & 1)
    n = len(offsets)
    extra_at = ifd_at + 2 + 12 * 11 + 4
    bits_at, offsets_at, counts_at = extra_at, extra_at + 2 * samples, extra_at + 2 * samples + 4 * n
    entry = lambda tag, kind, count, value: struct.pack("<HHII", tag, kind, count, value)
    entries = [entry(256, 4, 1, width), entry(257, 4, 1, height),
               entry(258, 3, samples, bits_at if samples > 2 else 8), entry(259, 3, 1, 8),
               entry(262, 3, 1, 2 if samples >= 3 else 1),
               entry(273, 4, n, offsets_at if n > 1 else offsets[0]), entry(277, 3, 1, samples),
               entry(278, 4, 1, rows_per_strip), entry(279, 4, n, counts_at if n > 1 else counts[0]),
               entry(284, 3, 1, 1), entry(338, 3, 1, 2) if samples == 4 else entry(305, 2, 1, 0)]
    entries.sort(key=lambda e: struct.unpack_from("<H", e)[0])
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    tail = struct.pack("<%dH" % samples, *([8] * samples)) + struct.pack("<%dI" % n, *offsets) \
        + struct.pack("<%dI" % n, *counts)
    return b"II*\x00" + struct.pack("<I", ifd_at) + data + bytes(ifd_at - at) + ifd + tail


def one_bit_png(side, interlaced):
    """A side x side picture of palette index 0 (red), one bit a pixel."""
    passes = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)] \
        if interlaced else [(0, 0, 1, 1)]
    raw = bytearray()
    for row0, col0, row_step, col_step in passes:
        columns = (side - col0 + col_step - 1) // col_step
        rows = (side - row0 + row_step - 1) // row_step if columns else 0
        raw += bytes(1 + (columns + 7) // 8) * rows
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 3, 0, 0, 1 if interlaced else 0))
            + chunk(b"PLTE", bytes([200, 40, 40, 40, 40, 200])) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    join = lambda name: os.path.join(folder, name)

    gif = (b"GIF89a" + struct.pack("<HHBBB", 16384, 16383, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff"
           + b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02" + b"\x02\x44\x01\x00" + b";")
    assert len(gif) == 35
    with open(join("screen.gif"), "wb") as f:
        f.write(gif)

    side = 16384
    rows = zlib.compress(bytes(2 * (1 + side * 4)), 9)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", rows) + chunk(b"IEND", b""))
    with open(join("tworows.png"), "wb") as f:
        f.write(png)

    with open(join("codec.zpk"), "wb") as f:
        f.write(b"ZPK\x00" + struct.pack("<iii", side, side, 1) + bytes([8, 8, 8, 8, 0]) + b"\x07" + b"\x00\x00"
                + bytes(64))

    width, height = 8388645, 23
    palette = bytes(256 * 4)
    data = b"\x00\x01"  # end of picture
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), 2835, 2835, 256, 0)
    offset = 14 + len(info) + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    with open(join("runs.bmp"), "wb") as f:
        f.write(header + info + palette + data)

    def marker(code, data):
        return b"\xff" + bytes([code]) + struct.pack(">H", len(data) + 2) + data

    jpeg = (b"\xff\xd8" + marker(0xDB, b"\x00" + bytes([1] * 64))
            + marker(0xC0, struct.pack(">BHHB", 8, 5888, 32805, 1) + b"\x01\x11\x00")
            + marker(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
            + marker(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
            + marker(0xDA, b"\x01\x01\x00\x00\x3f\x00") + b"\x00\x00" + b"\xff\xd9")
    with open(join("frame.jpg"), "wb") as f:
        f.write(jpeg)

    strip = zlib.compress(bytes(256 * side * 3), 9)
    with open(join("strips.tif"), "wb") as f:
        f.write(tiff(side, side, 256, [(strip, side // 256)]))

    for name, interlaced in (("bits.png", False), ("adam7.png", True)):
        with open(join(name), "wb") as f:
            f.write(one_bit_png(side, interlaced))

    from PIL import Image
    palette = [200, 40, 40, 40, 40, 200, 0, 0, 0] + [0] * 759
    full = Image.new("P", (side, side), 0)
    full.putpalette(palette)
    for x, index in enumerate((0, 1, 2, 2)):
        full.putpixel((x, 0), index)
    full.save(join("full.gif"), interlace=True, transparency=2)
    stripes = Image.new("P", (64, 8), 0)
    stripes.putpalette(palette)
    for x in range(1, 64, 2):
        for y in range(8):
            stripes.putpixel((x, y), 1)
    stripes.save(join("stripes.gif"), interlace=False)


if __name__ == "__main__":
    main(sys.argv[1])
