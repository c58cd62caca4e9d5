#!/usr/bin/env python3
"""Writes small projects that ask for enormous work into a folder: each is a "STOR" archive with "Index.xml",
one 100 x 100 mm page and, where it needs one, "Fonts.dat", written here byte by byte.

    hostile_projects.py <folder>

glyphs.mkw      a stored "A" of 4,000 points repeated 20,000 times in one polygon text (52 KB)
longtext.mkw    the same glyph repeated 100,000 times (about 450 KB)
ellipse.mkw     one turned ellipse 100 m across
ellipses4.mkw   four more with shadows whose edges cross the page
ellipses8.mkw   eight turned, shadowed ellipses 100 m across
framed16.mkw    sixteen turned ellipses 100 m across about the page's middle, each with a shadow, a blur and a frame
outline.mkw     eight glyphs of 500 points under an outline 1,000 mm wide
polytext.mkw    a stored glyph of 4,032 points 256 times: one polygon text of 1,032,192 points, just under the cap
polytexts.mkw   eight such texts on one page
polytext63.mkw  a stored glyph of 16,384 points 63 times: one polygon text of 1,032,192 points (132 KB)
plaintext.mkw   a plain text of 20,000 characters on one line, 84 m long
accents.mkw     a plain text of one letter under 200,000 combining accents
freehand.mkw    a freehand outline of 24,000 points, each edge running from the top of the page to the bottom
jpeg2000.mkw    an embedded JPEG 2000 codestream of a few hundred bytes claiming 16384 x 16384 pixels
tiff.mkw        an embedded 8192 x 8192 opaque RGBA deflate TIFF (about 260 KB) whose strips all hold data
png.mkw         an embedded interlaced 16384 x 16384 PNG of one bit a pixel (33 KB) that holds every pixel
pngs.mkw        fifteen such pictures side by side, each decoded at the largest size a picture keeps
metafile.mkw    an embedded EMF whose bitmap blit names source rows at the ends of the 32-bit range
pictures.mkw    a linked picture file that holds text, and an embedded picture of random bytes
notapicture.png the linked file of pictures.mkw
"""
import base64
import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hostile_pictures  # noqa: E402
import metafile_peers  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTE = b"STOR compound archive: header, index, stream data."


def stor(streams):
    """The archive of (name, bytes) streams: header, text field, index at 69, data back to back."""
    assert len(NOTE) == 50
    index = struct.pack("<i", len(streams))
    at = 69 + 4 + sum(20 + len(name) for name, _ in streams)
    for name, data in streams:
        index += struct.pack("<qqi", at, len(data), len(name)) + name.encode()
        at += len(data)
    header = b"STOR\x01\x01" + struct.pack("<q", 69) + b"\r\n" + NOTE + b"\r\n\x00"
    return header + index + b"".join(data for _, data in streams)


def fonts_dat(name, glyphs):
    """One font; glyphs: (char, advance, contours of (x, y) font units, y down)."""
    out = b"FNT" + struct.pack("<Hi", 256, 1)
    out += struct.pack("<i", len(name)) + name.encode() + struct.pack("<Biiii", 0, 905, 212, 1, len(glyphs))
    for char, advance, contours in glyphs:
        out += struct.pack("<Hiiiiii", ord(char), advance, advance, 0, 0, 1000, 1) + b"\x01"
        out += struct.pack("<i", len(contours))
        for contour in contours:
            out += struct.pack("<i", len(contour))
            out += b"".join(struct.pack("<ii", round(x * 65536), round(y * 65536)) for x, y in contour)
    return out


def round_glyph(points):
    return [[(500 + 400 * math.cos(2 * math.pi * i / points), -450 + 400 * math.sin(2 * math.pi * i / points))
             for i in range(points)]]


def element(name, value):
    return "<%s>%s</%s>" % (name, value, name)


def shape(index, class_name, body):
    return '<Shape Index="%d">%s%s</Shape>' % (index, element("ClassName", class_name), body)


def bounds(left, top, width, height, angle=0):
    return (element("DocAngle", angle) if angle else "") + element("DocLeft", left) + element("DocTop", top) \
        + element("DocHeight", height) + element("DocWidth", width) + element("MasterAlpha", "$FF")


def shadow():
    return ('<Effect Index="1">' + element("ClassName", "TdtpShadowEffect") + element("Enabled", "True")
            + element("DeltaX", 3) + element("DeltaY", 2) + element("Intensity", 0.7) + element("Blur", 2)
            + "</Effect>")


def blur(index):
    return ('<Effect Index="%d">' % index + element("ClassName", "TdtpBlurEffect") + element("Enabled", "True")
            + element("OIntensity", 0.7) + element("OBlur", 1) + element("OColor", "$00FF0000") + "</Effect>")


def frame(index):
    return ('<Effect Index="%d">' % index + element("ClassName", "TdtpFrameEffect") + element("Enabled", "True")
            + element("FillAlpha", 255) + element("FillColor", "$00FFFFFF") + element("FrameWidth", 1)
            + element("FrameSpacing", 2) + "</Effect>")


def ellipse(index, left, top, width, height, angle, color, shadowed, effects=""):
    return shape(index, "TdtpEllipseShape", bounds(left, top, width, height, angle)
                 + (shadow() if shadowed else "") + effects + element("FillAlpha", 255)
                 + element("FillColor", "$00%06X" % color) + element("UseFill", "True"))


def polygon_text(index, text, font, font_height, outline_width=0):
    body = bounds(0, 0, 100, 20) + element("Text", text) + element("FontHeight", font_height) \
        + "<Font>%s</Font>" % element("Name", font) + element("FillAlpha", 255) \
        + element("FillColor", "$00202020") + element("UseFill", "True")
    if outline_width:
        body += element("UseOutline", "True") + element("OutlineWidth", outline_width) \
            + element("OutlineColor", "$000000C0")
    return shape(index, "TdtpPolygonText", body)


def plain_text(index, text, width):
    """One line of text as the program saves it: its one span as wide as the line (5 mm Arial)."""
    span = "<Span>%s%s%s%s</Span>" % (element("CharPos", 1), element("CharCount", len(text)),
                                      element("Width", width), element("Height", 5))
    body = bounds(2, 2, width, 5) + element("Text", text) + element("FontHeight", 5) \
        + element("AutoSize", "True") + "<Font>%s</Font>" % element("Name", "Arial") + span
    return shape(index, "TdtpTextShape", body)


def resource(data, file_name, storage="Embedded"):
    body = element("ClassName", "TdtpBitmapResource")
    if data is not None:
        body += "<Data>%s%s%s</Data>" % (element("Size", len(data)), element("Filter", "Base64"),
                                         element("Buffer", base64.b64encode(data).decode()))
    return "<Image>%s%s%s</Image>" % (body, element("FileName", file_name), element("Storage", storage))


def picture(index, data, file_name, storage="Embedded", class_name="TdtpBitmapShape"):
    return shape(index, class_name, bounds(10, 10, 80, 80) + resource(data, file_name, storage))


def project(shapes, fonts=None):
    index = '<?xml version="1.0" encoding="UTF-8"?><Document>%s</Document>' % (
        element("FontEmbedding", "True") if fonts else "")
    page = ('<?xml version="1.0" encoding="UTF-8"?><Page>' + element("ClassName", "TdtpPage")
            + element("IsDefaultPage", "False") + element("PageColor", "$00FFFFFF")
            + element("PageWidth", 100) + element("PageHeight", 100)
            + element("DocHeight", 100) + element("DocWidth", 100) + "".join(shapes) + "</Page>")
    streams = [("Index.xml", index.encode())]
    if fonts:
        streams.append(("Fonts.dat", fonts))
    streams.append(("Page0001.xml", page.encode()))
    return stor(streams)


def big_ellipses(count):
    """count ellipses 100 m across whose edges pass over the 100 mm page, the first unshadowed."""
    side = 100000
    placed = [(50 - side / 2, 50 - side * 0.3, side, side * 0.6, 30),
              (80 - side, 10, side, side, 10), (20, 15, side, side, 20),
              (-side / 2, 85 - side, side, side, 40), (-side / 2, 10, side, side, 50),
              (60 - side, 30, side, side, 70), (35, 40, side, side, 80),
              (-side / 2, 65 - side, side, side, 60)]
    colors = [0xC08040, 0x2020E0, 0x20A020, 0xE02020, 0x808080, 0x20C0C0, 0xC020C0, 0x606020]
    return [ellipse(i + 1, *placed[i], colors[i], i > 0) for i in range(count)]


def framed_ellipses(count):
    """count ellipses 100 m by 60 m centred on the page's middle, each turned 3 degrees more than the one
    before, with a shadow, a blur and a frame."""
    side = 100000
    return [ellipse(i + 1, 50 - side / 2, 50 - side * 0.3, side, side * 0.6, 30 + 3 * i,
                    (200 - 10 * i) << 16 | 160 << 8 | (40 + 12 * i), True, blur(2) + frame(3))
            for i in range(count)]


def jpeg2000_claim():
    """The seed codestream with its image and tile sizes set to 16384."""
    with open(os.path.join(SOURCE, "tests", "fuzz", "corpus", "jpeg2000_load", "grey.j2k"), "rb") as f:
        codestream = bytearray(f.read())
    assert codestream[2:4] == b"\xff\x51"
    for at in (8, 12, 24, 28):
        codestream[at:at + 4] = struct.pack(">I", 16384)
    return bytes(codestream)


def full_tiff():
    side, rows = 8192, 256
    strip = zlib.compress(b"\x20\x40\x80\xff" * (side * rows), 9)
    # Each strip its own copy of the data, so that the file holds every sample it claims.
    return hostile_pictures.tiff(side, side, rows, [(strip, 1)] * (side // rows), samples=4)


def extreme_blit_emf():
    emf = metafile_peers.Emf(240, 120)
    emf.rec("RECTANGLE", struct.pack("<iiii", 10, 10, 200, 100))
    bmi, rows = metafile_peers.dib(2, 2, 24)
    for source_row in (0x7FFFFFFF, -0x80000000):
        emf.rec("STRETCHDIBITS", struct.pack("<4i6i6I2i", 10, 10, 60, 60, 10, 10, 0, source_row, 2,
                                              source_row, 80, len(bmi), 80 + len(bmi), len(rows), 0, 0xCC0020,
                                              50, 50) + bmi + rows)
    return emf.data()


def main(folder):
    os.makedirs(folder, exist_ok=True)
    heavy = fonts_dat("Heavy", [("A", 1000, round_glyph(4000))])
    dense = fonts_dat("Dense", [("A", 1000, round_glyph(4032))])
    denser = fonts_dat("Denser", [("A", 1000, round_glyph(16384))])
    files = {
        "glyphs.mkw": project([polygon_text(1, "A" * 20000, "Heavy", 5)], heavy),
        "longtext.mkw": project([polygon_text(1, "A" * 100000, "Heavy", 5)], heavy),
        "ellipse.mkw": project(big_ellipses(1)),
        "ellipses4.mkw": project(big_ellipses(5)),
        "ellipses8.mkw": project(big_ellipses(8)),
        "framed16.mkw": project(framed_ellipses(16)),
        "outline.mkw": project([polygon_text(1, "A" * 8, "Medium", 10, 1000)],
                               fonts_dat("Medium", [("A", 1000, round_glyph(500))])),
        "polytext.mkw": project([polygon_text(1, "A" * 256, "Dense", 5)], dense),
        "polytexts.mkw": project([polygon_text(i + 1, "A" * 256, "Dense", 5) for i in range(8)], dense),
        "polytext63.mkw": project([polygon_text(1, "A" * 63, "Denser", 5)], denser),
        "plaintext.mkw": project([plain_text(1, "W" * 20000, 84500)]),
        "accents.mkw": project([plain_text(1, "A" + "\u0301" * 200000, 3.1)]),
        "jpeg2000.mkw": project([picture(1, jpeg2000_claim(), "claims.j2k")]),
        "tiff.mkw": project([picture(1, full_tiff(), "deflate.tif")]),
        "png.mkw": project([picture(1, hostile_pictures.one_bit_png(16384, True), "adam7.png")]),
        "pngs.mkw": project([shape(i + 1, "TdtpBitmapShape", bounds(i * 6.5, 10 + i * 5, 6, 6)
                                   + resource(hostile_pictures.one_bit_png(16384, i % 2 == 0), "p%d.png" % i))
                             for i in range(15)]),
        "metafile.mkw": project([picture(1, extreme_blit_emf(), "blit.emf", class_name="TdtpExposedMetafile")]),
        "pictures.mkw": project([picture(1, None, os.path.join(os.path.abspath(folder), "notapicture.png"),
                                         "External"),
                                 picture(2, random.Random(50).randbytes(3000), "noise.png")]),
        "notapicture.png": b"This file is text, not a picture.\n",
    }
    # Every edge of the freehand line runs from the top of the page to the bottom, so each row of pixels
    # meets all of them.
    points = 24000
    line = "".join("<Point><X>%.3f</X><Y>%d</Y></Point>" % (100.0 * i / points, 100 * (i % 2))
                   for i in range(points))
    files["freehand.mkw"] = project([shape(1, "TdtpFreehandShape", bounds(0, 0, 100, 100)
                                           + element("OutlineWidth", 2) + element("UseOutline", "True")
                                           + element("IsClosed", "False") + element("StorePoints", "True")
                                           + "<Polygon><Line>%s</Line></Polygon>" % line)])
    for name, data in files.items():
        assert len(data) < 1 << 20, name
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
