#!/usr/bin/env python3
"""Reads the texts of the shapes of a saved project's first page with ElementTree, apart from the program.

Usage: page_texts.py JOB

JOB is JSON: {"archive": "<.mkw file>"}. The archive is read with stor_reader.py (a separate STOR reader), its
"Page0001.xml" stream parsed with ElementTree, and for every "Shape" element (children included, in document
order) one line is printed: the shape's ClassName, a tab, and its "Text" as UTF-8 with line breaks written
as \\n. Element names match without regard to case.
"""

import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def child(node, name):
    for c in node:
        if c.tag.lower() == name.lower():
            return c
    return None


def main(job_file):
    with open(job_file, encoding="utf-8") as f:
        job = json.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as out:
        listing = subprocess.run([sys.executable, os.path.join(here, "stor_reader.py"), job["archive"], out],
                                 check=True, capture_output=True).stdout.decode("latin-1").splitlines()
        names = [line.split(" ", 2)[2] for line in listing[1:]]
        if "Page0001.xml" not in names:
            sys.stderr.write("no Page0001.xml\n")
            return 1
        with open(os.path.join(out, "%d.bin" % names.index("Page0001.xml")), "rb") as f:
            root = ET.fromstring(f.read())
    lines = []
    for shape in root.iter():
        if shape.tag.lower() != "shape":
            continue
        class_name = child(shape, "ClassName")
        text = child(shape, "Text")
        value = (text.text or "") if text is not None else ""
        lines.append("%s\t%s" % ((class_name.text or "") if class_name is not None else "",
                                  value.replace("\r", "\\r").replace("\n", "\\n")))
    sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
