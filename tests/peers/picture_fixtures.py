#!/usr/bin/env python3
"""Pictures written by Pillow and ImageMagick, with the pixels an outside decoder sees in them.

usage: picture_fixtures.py make FOLDER
    Writes the pictures into FOLDER, each with NAME.rgba beside it (the expected pixels, see below), and
    FOLDER/manifest.txt with one line per picture: "NAME TOLERANCE" (the largest difference allowed per
    channel).
usage: picture_fixtures.py read PICTURE OUTPUT
    Pillow's pixels of PICTURE (its first frame; at the largest size for icons) as OUTPUT in the .rgba layout.
usage: picture_fixtures.py emf METAFILE OUTPUT
    Walks the records of an enhanced metafile, checks its header against them and prints the header's bounds
    and frame; the bitmap of its stretch-DIB record, decoded by Pillow, goes to OUTPUT in the .rgba layout.

The .rgba layout: width and height as little-endian 32-bit numbers, then R, G, B, A bytes row by row.
"""
import os
import struct
import subprocess
import sys

from PIL import Image


def write_rgba(path, image):
    image = image.convert("RGBA")
    with open(path, "wb") as f:
        f.write(struct.pack("<II", *image.size))
        f.write(image.tobytes())


def pillow_pixels(path):
    image = Image.open(path)
    if image.mode in ("I;16", "I;16B", "I"):
        # 16-bit grey: keep the high byte, as 8-bit readers do.
        grey = image.point(lambda v: v / 256, "L") if image.mode != "I" else image.point(lambda v: v / 256).convert("L")
        return grey.convert("RGBA")
    return image.convert("RGBA")


def source_picture(width=37, height=23, alpha=False):
    """Gradients in every channel, so that each row and column differs."""
    image = Image.new("RGBA", (width, height))
    image.putdata([
        ((x * 255) // (width - 1), (y * 255) // (height - 1), ((x + y) * 97) % 256,
         ((x * 7 + y * 11) % 256) if alpha else 255)
        for y in range(height) for x in range(width)
    ])
    return image


def rle4_bmp(path, image):
    """A 4-bit run-length BMP of a picture of at most 16 colours (no common tool writes one)."""
    image = image.convert("RGB").quantize(16)
    palette = image.getpalette()[:48]
    width, height = image.size
    pixels = list(image.getdata())
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = pixels[y * width:(y + 1) * width]
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 2 or width - x < 4:
                data += bytes([run, row[x] << 4 | row[x]])
                x += run
            else:
                # An absolute run of an even count: Pillow drops the last pixel of an odd one.
                count = min(width - x, 6) // 2 * 2
                nibbles = row[x:x + count] + [0]
                data += bytes([0, count])
                literal = bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, count, 2))
                data += literal + (b"\0" if len(literal) % 2 else b"")
                x += count
        data += b"\0\0"
    data += b"\0\1"
    colours = b"".join(bytes([palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0]) for i in range(16))
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIII", b"BM", offset + len(data), 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 2, len(data), 2835, 2835, 16, 0)
    with open(path, "wb") as f:
        f.write(header + info + colours + data)


def make(folder):
    os.makedirs(folder, exist_ok=True)
    manifest = []

    def out(name):
        return os.path.join(folder, name)

    def expect(name, tolerance=0, pixels=None):
        write_rgba(out(name + ".rgba"), pixels if pixels is not None else pillow_pixels(out(name)))
        manifest.append("%s %d" % (name, tolerance))

    def magick(name, *options, source="source.png", coder=""):
        subprocess.run(["convert", out(source), *options, coder + out(name)], check=True)

    opaque = source_picture()
    translucent = source_picture(alpha=True)
    opaque.convert("RGB").save(out("source.png"))
    translucent.save(out("translucent.png"))

    # BMP at every depth, with bit fields and run-length coding.
    opaque.convert("1").save(out("bmp1.bmp"))
    expect("bmp1.bmp")
    magick("bmp4.bmp", "-colors", "16", coder="BMP3:")
    expect("bmp4.bmp")
    opaque.convert("RGB").quantize(200).save(out("bmp8.bmp"))
    expect("bmp8.bmp")
    magick("bmp8rle.bmp", "-colors", "200", "-compress", "RLE", coder="BMP3:")
    expect("bmp8rle.bmp")
    rle4_bmp(out("bmp4rle.bmp"), opaque)
    expect("bmp4rle.bmp")
    # Five and six-bit channels are widened to eight bits with rounding that differs by one between readers.
    magick("bmp16.bmp", "-define", "bmp:subtype=RGB565")
    expect("bmp16.bmp", 1)
    magick("bmp16x555.bmp", "-define", "bmp:subtype=RGB555")
    expect("bmp16x555.bmp", 1)
    opaque.convert("RGB").save(out("bmp24.bmp"))
    expect("bmp24.bmp")
    translucent.save(out("bmp32.bmp"))  # uncompressed, alpha in the fourth byte
    expect("bmp32.bmp", pixels=translucent)
    magick("bmp32fields.bmp", source="translucent.png")  # a version 5 header with an alpha mask
    expect("bmp32fields.bmp", pixels=translucent)

    # JPEG: colour, grey, CMYK (Adobe, inverted) and progressive.
    opaque.convert("RGB").save(out("colour.jpg"), quality=90)
    expect("colour.jpg", 2)
    opaque.convert("L").save(out("grey.jpg"), quality=90)
    expect("grey.jpg", 2)
    magick("cmyk.jpg", "-colorspace", "CMYK", "-quality", "90")
    expect("cmyk.jpg", 2)
    opaque.convert("RGB").save(out("progressive.jpg"), quality=90, progressive=True)
    expect("progressive.jpg", 2)

    # GIF: interlaced, and a frame smaller than the screen (outside it is transparent black).
    magick("interlaced.gif", "-colors", "64", "-interlace", "GIF")
    expect("interlaced.gif")
    subprocess.run(["convert", "-size", "20x10", "xc:#FF0000", "-page", "40x30+5+7", out("frame.gif")], check=True)
    frame = Image.new("RGBA", (40, 30), (0, 0, 0, 0))
    frame.paste(Image.new("RGBA", (20, 10), (255, 0, 0, 255)), (5, 7))
    expect("frame.gif", pixels=frame)

    # PNG: 8 and 16 bit colour, grey, palette with a transparent entry.
    opaque.convert("RGB").save(out("rgb8.png"))
    expect("rgb8.png")
    translucent.save(out("rgba8.png"))
    expect("rgba8.png")
    magick("rgb16.png", "-depth", "16", coder="PNG48:")
    expect("rgb16.png")
    magick("rgba16.png", "-depth", "16", source="translucent.png", coder="PNG64:")
    expect("rgba16.png")
    opaque.convert("L").save(out("grey8.png"))
    expect("grey8.png")
    opaque.convert("L").convert("I").point(lambda v: v * 257).convert("I;16").save(out("grey16.png"))
    expect("grey16.png")
    palette = opaque.convert("RGB").quantize(8)
    palette.save(out("palette.png"), transparency=3)
    expect("palette.png")

    with open(out("manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


def check_emf(path, output):
    import io
    data = open(path, "rb").read()
    kind, size = struct.unpack_from("<II", data, 0)
    assert kind == 1, "first record is not a header"
    bounds = struct.unpack_from("<4i", data, 8)
    frame = struct.unpack_from("<4i", data, 24)
    signature, version, total, records = struct.unpack_from("<IIII", data, 40)
    assert signature == 0x464D4520 and version == 0x10000, "bad signature or version"
    assert total == len(data), "header byte count %d, file %d" % (total, len(data))
    offset, count, last = 0, 0, None
    while offset < len(data):
        kind, size = struct.unpack_from("<II", data, offset)
        assert size >= 8 and size % 4 == 0 and offset + size <= len(data), "bad record size"
        if kind == 81:  # stretch DIB bits
            off_bmi, cb_bmi, off_bits, cb_bits = struct.unpack_from("<IIII", data, offset + 48)
            dib = data[offset + off_bmi:offset + off_bmi + cb_bmi] + data[offset + off_bits:offset + off_bits + cb_bits]
            bmp = struct.pack("<2sIII", b"BM", 14 + len(dib), 0, 14 + cb_bmi) + dib
            image = Image.open(io.BytesIO(bmp))
            write_rgba(output, image)
        last = kind
        offset += size
        count += 1
    assert count == records, "header record count %d, found %d" % (records, count)
    assert last == 14, "last record is not the end"
    print("bounds %d %d %d %d frame %d %d %d %d" % (bounds + frame))


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2])
    elif sys.argv[1] == "read":
        image = Image.open(sys.argv[2])
        if image.format == "ICO":
            image.size = max(image.info.get("sizes", [image.size]))
        write_rgba(sys.argv[3], pillow_pixels(sys.argv[2]) if image.format != "ICO" else image.convert("RGBA"))
    elif sys.argv[1] == "emf":
        check_emf(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
