#!/usr/bin/env python3
"""Writes the ZIP packs of the content download tests into a folder, made by Python's zipfile.

    make_content_packs.py <folder>

flat.zip       files in folders, a directory entry, and an entry named like the pack itself
flat2.zip      the same names as flat.zip with other bytes
hostile.zip    names that try to leave the folder, a symbolic link, control characters, and one good file
big.zip        one entry of 3 MiB zeros (a few KiB packed)
many.zip       50 small entries
corrupt.zip    a good entry, then a stored entry whose data no longer matches its CRC
truncated.zip  the first half of flat.zip
liar.zip       a sound entry, then one whose headers declare 1,000 bytes but whose data inflates to 64 MiB
"""
import os
import stat
import sys
import zipfile


def write(path, entries):
    """entries: (name or ZipInfo, bytes) pairs."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as pack:
        for name, data in entries:
            pack.writestr(name, data)


def symlink_entry(name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3  # Unix
    info.external_attr = (stat.S_IFLNK | 0o777) << 16
    return info, target.encode()


def directory_entry(name):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (stat.S_IFDIR | 0o755) << 16
    return info, b""


def main(folder):
    os.makedirs(folder, exist_ok=True)
    join = lambda name: os.path.join(folder, name)

    write(join("flat.zip"), [
        directory_entry("shapes/"),
        ("Star.png", b"star 1"),
        ("shapes/Moon.png", b"moon 1"),
        ("deep/er/Sun.png", b"sun 1"),
        ("Thumbnails.zip", b"an entry, not the pack"),
    ])
    write(join("flat2.zip"), [("Star.png", b"star 2"), ("other/Moon.png", b"moon 2")])
    write(join("hostile.zip"), [
        ("../x", b"dot dot"),
        ("/abs", b"absolute"),
        ("a\\..\\b", b"backslashes"),
        ("..", b"parent"),
        ("dir/.", b"dot"),
        ("ctl\x01.png", b"control"),
        symlink_entry("link.png", "/etc/passwd"),
        symlink_entry("escape", "../../outside"),
        directory_entry("../up/"),
        ("good.png", b"good"),
    ])
    write(join("big.zip"), [("Zeros.png", bytes(3 << 20))])
    write(join("many.zip"), [("Item%02d.png" % i, b"item") for i in range(50)])

    with zipfile.ZipFile(join("corrupt.zip"), "w", zipfile.ZIP_STORED) as pack:
        pack.writestr("First.png", b"first entry is sound")
        pack.writestr("Second.png", b"second entry gets a flipped byte")
    with zipfile.ZipFile(join("corrupt.zip")) as pack:
        info = pack.getinfo("Second.png")
    with open(join("corrupt.zip"), "r+b") as raw:
        raw.seek(info.header_offset + 26)
        name_length = int.from_bytes(raw.read(2), "little")
        extra_length = int.from_bytes(raw.read(2), "little")
        data = info.header_offset + 30 + name_length + extra_length
        raw.seek(data)
        byte = raw.read(1)
        raw.seek(data)
        raw.write(bytes([byte[0] ^ 0xFF]))

    with zipfile.ZipFile(join("liar.zip"), "w", zipfile.ZIP_DEFLATED) as pack:
        pack.writestr("Before.png", b"a sound entry first")
        pack.writestr("Liar.png", bytes(64 << 20))
    with zipfile.ZipFile(join("liar.zip")) as pack:
        info = pack.getinfo("Liar.png")
    declared = (1000).to_bytes(4, "little")
    with open(join("liar.zip"), "r+b") as raw:
        raw.seek(info.header_offset + 22)  # uncompressed size in the local header
        raw.write(declared)
        data = raw.seek(0) or raw.read()
        central = data.rfind(b"PK\x01\x02")  # the last central record is the liar's
        raw.seek(central + 24)  # uncompressed size in the central record
        raw.write(declared)

    with open(join("flat.zip"), "rb") as whole:
        data = whole.read()
    with open(join("truncated.zip"), "wb") as half:
        half.write(data[: len(data) // 2])


if __name__ == "__main__":
    main(sys.argv[1])
