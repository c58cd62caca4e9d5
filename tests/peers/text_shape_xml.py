#!/usr/bin/env python3
"""Reads the text elements of a text shape's XML with ElementTree, a reader written apart from the program's.

Usage: text_shape_xml.py FILE

FILE holds one shape element. Element names match without regard to case, and a missing element reads as the
value the file format gives it: "Text" empty, numbers 0, booleans False; without "Font" the font is "Arial",
colour 0, no style; inside "Font" missing children read as empty, 0 or False; missing span children read as 0.
Prints one line per value:
  Text=<UTF-16 code units in hex, blank separated>
  FontHeight=, AutoSize=, Alignment=, WordWrap=, VertAlign=, CharacterSpacing=, WordSpacing=, UseKerning=
  FontName=<name>, FontColor=<integer>, Bold=, Italic=, Underline=, Strikeout=
  Span=<CharPos> <CharCount> <Width> <Height>   (one per span, in order)
Booleans print as 1 or 0, reals with repr().
"""

import sys
import xml.etree.ElementTree as ET


def child(node, name):
    if node is None:
        return None
    for c in node:
        if c.tag.lower() == name.lower():
            return c
    return None


def text_of(node, name, default):
    c = child(node, name)
    if c is None:
        return default
    return c.text or ""


def real(node, name):
    return float(text_of(node, name, "0").replace(",", "."))


def integer(node, name):
    return int(text_of(node, name, "0"))


def boolean(node, name):
    return 1 if text_of(node, name, "False").strip().lower() in ("true", "1") else 0


def color(node, name):
    value = text_of(node, name, "0").strip()
    if value.startswith("$"):
        return int(value[1:], 16)
    return int(value)


def main(argv):
    root = ET.parse(argv[1]).getroot()
    text = text_of(root, "Text", "")
    units = text.encode("utf-16-le")
    codes = [units[i] | (units[i + 1] << 8) for i in range(0, len(units), 2)]
    print("Text=" + " ".join("%04x" % c for c in codes))
    print("FontHeight=%r" % real(root, "FontHeight"))
    print("AutoSize=%d" % boolean(root, "AutoSize"))
    print("Alignment=%d" % integer(root, "Alignment"))
    print("WordWrap=%d" % boolean(root, "WordWrap"))
    print("VertAlign=%d" % integer(root, "VertAlign"))
    font = child(root, "Font")
    if font is None:
        print("FontName=Arial")
        print("FontColor=0")
        for name in ("Bold", "Italic", "Underline", "Strikeout"):
            print("%s=0" % name)
    else:
        print("FontName=" + text_of(font, "Name", ""))
        print("FontColor=%d" % color(font, "Color"))
        for name in ("Bold", "Italic", "Underline", "Strikeout"):
            print("%s=%d" % (name, boolean(font, name)))
    print("CharacterSpacing=%r" % real(root, "CharacterSpacing"))
    print("WordSpacing=%r" % real(root, "WordSpacing"))
    print("UseKerning=%d" % boolean(root, "UseKerning"))
    for span in root:
        if span.tag.lower() == "span":
            print("Span=%d %d %r %r" % (integer(span, "CharPos"), integer(span, "CharCount"),
                                        real(span, "Width"), real(span, "Height")))


if __name__ == "__main__":
    main(sys.argv)
