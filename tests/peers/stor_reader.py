#!/usr/bin/env python3
"""A second, separately written reader of "STOR" archives, used to check what the program writes.

Usage: stor_reader.py [--saved] ARCHIVE [OUTDIR]

Prints "index <offset> <count>", then one line per entry: "<offset> <size> <name>".
With OUTDIR, writes the data of entry i to OUTDIR/<i>.bin.
With --saved, also insists on the compact saved layout: index at 69, the text field framed by CR LF ... CR LF
and a zero byte, and the data of all entries back to back right after the index up to the end of the file.
Exits with status 1 and a message on stderr when the file breaks a rule.
"""

import os
import struct
import sys


def fail(message):
    sys.stderr.write("stor_reader: " + message + "\n")
    sys.exit(1)


def take(data, position, count):
    if position < 0 or position + count > len(data):
        fail("read past the end at %d" % position)
    return data[position:position + count], position + count


def main(argv):
    saved = "--saved" in argv
    args = [a for a in argv if a != "--saved"]
    if not args:
        fail("usage: stor_reader.py [--saved] ARCHIVE [OUTDIR]")
    with open(args[0], "rb") as f:
        data = f.read()

    signature, _ = take(data, 0, 4)
    if signature != b"STOR":
        fail("bad signature %r" % signature)
    version, second = data[4], data[5]
    if version > 1:
        fail("version %d" % version)
    (index_at,) = struct.unpack_from("<q", data, 6)
    if saved:
        if index_at != 69:
            fail("index at %d, not 69" % index_at)
        if version != 1 or second != 1:
            fail("version bytes %d %d" % (version, second))
        text = data[14:69]
        if text[:2] != b"\r\n" or text[52:54] != b"\r\n" or text[54] != 0:
            fail("text field framing %r" % text)
        if any(b < 32 or b > 126 for b in text[2:52]):
            fail("note is not one line of plain text")

    raw, position = take(data, index_at, 4)
    (count,) = struct.unpack("<i", raw)
    if count < 0:
        fail("negative count")
    entries = []
    for _ in range(count):
        raw, position = take(data, position, 20)
        offset, size, length = struct.unpack("<qqi", raw)
        if length < 0:
            fail("negative name length")
        name, position = take(data, position, length)
        if offset < 0 or size < 0 or offset + size > len(data):
            fail("entry %r outside the file" % name)
        entries.append((offset, size, name))

    if saved:
        expected = position
        for offset, size, name in entries:
            if offset != expected:
                fail("entry %r at %d, expected %d" % (name, offset, expected))
            expected += size
        if expected != len(data):
            fail("file ends at %d, data at %d" % (len(data), expected))

    out = sys.stdout.buffer
    out.write(b"index %d %d\n" % (index_at, count))
    for offset, size, name in entries:
        out.write(b"%d %d %s\n" % (offset, size, name))
    if len(args) > 1:
        for i, (offset, size, _) in enumerate(entries):
            with open(os.path.join(args[1], "%d.bin" % i), "wb") as f:
                f.write(data[offset:offset + size])


if __name__ == "__main__":
    main(sys.argv[1:])
