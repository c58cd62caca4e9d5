#!/usr/bin/env python3
"""A second, separately written reader of "Fonts.dat", the embedded glyph outlines of a project.

Job (JSON): {"file": path}
Prints one line per font: "font <style> <ascent> <descent> <refCount> <glyph count> <name as UTF-8 in hex>"
(the name decoded as Windows-1252), per glyph "glyph <char> <advance> <advance2> <originX> <originY>
<blackBoxX> <blackBoxY> <line count, -1 without outline>" and per outline line "line <point count> x y ...".
Exits with status 1 and a message on stderr when the stream breaks a rule: signature "FNT", version 256,
glyphs in ascending character order, no bytes missing and none left over.
"""

import json
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.position = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.position + size > len(self.data):
            fail("read past the end at %d" % self.position)
        values = struct.unpack_from(fmt, self.data, self.position)
        self.position += size
        return values if len(values) > 1 else values[0]

    def bytes(self, count):
        if count < 0 or self.position + count > len(self.data):
            fail("bad length %d at %d" % (count, self.position))
        value = self.data[self.position:self.position + count]
        self.position += count
        return value


def fail(message):
    sys.stderr.write("fonts_dat_reader: " + message + "\n")
    sys.exit(1)


def read_glyph(r, out):
    code, advance, advance2, ox, oy, bx, by, has_outline = r.take("<HiiiiiiB")
    if has_outline not in (0, 1):
        fail("outline flag %d" % has_outline)
    if not has_outline:
        out.append("glyph %d %d %d %d %d %d %d -1" % (code, advance, advance2, ox, oy, bx, by))
        return code
    line_count = r.take("<i")
    out.append("glyph %d %d %d %d %d %d %d %d" % (code, advance, advance2, ox, oy, bx, by, line_count))
    for _ in range(line_count):
        count = r.take("<i")
        points = [r.take("<ii") for _ in range(count)]
        out.append(" ".join(["line", str(count)] + ["%d %d" % p for p in points]))
    return code


def main(path):
    with open(path) as f:
        job = json.load(f)
    with open(job["file"], "rb") as f:
        r = Reader(f.read())
    if r.bytes(3) != b"FNT":
        fail("bad signature")
    if r.take("<H") != 256:
        fail("bad version")
    out = []
    for _ in range(r.take("<i")):
        name = r.bytes(r.take("<i")).decode("cp1252", errors="strict")
        style, ascent, descent, ref_count, count = r.take("<Biiii")
        out.append("font %d %d %d %d %d %s" % (style, ascent, descent, ref_count, count, name.encode("utf-8").hex()))
        codes = [read_glyph(r, out) for _ in range(count)]
        if codes != sorted(set(codes)):
            fail("glyphs out of order in %s" % name)
    if r.position != len(r.data):
        fail("%d bytes left over" % (len(r.data) - r.position))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
