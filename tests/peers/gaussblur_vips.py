#!/usr/bin/python3
"""Blurs an 8-bit plane with libvips' gaussblur, as an outside reference for the shadow and blur effects.

Input (JSON file named on the command line):
  {"width": W, "height": H, "input": "raw W x H bytes, row by row", "sigma": s, "output": "path"}
The output file receives W x H 32-bit floats (native byte order), row by row: the plane blurred by a true
Gaussian of the given sigma (float precision, mask kept down to amplitude 0.001). Prints "ok". Exit code 77
when the vips command (libvips-tools) is missing, so that the calling test can skip.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    vips = shutil.which("vips")
    if not vips:
        sys.exit(77)
    with open(sys.argv[1]) as f:
        job = json.load(f)
    with tempfile.TemporaryDirectory() as work:
        plane = os.path.join(work, "plane.v")
        blurred = os.path.join(work, "blurred.v")
        subprocess.run([vips, "rawload", job["input"], plane, str(job["width"]), str(job["height"]), "1"],
                       check=True)
        subprocess.run([vips, "gaussblur", plane, blurred, repr(float(job["sigma"])), "--precision", "float",
                        "--min-ampl", "0.001"], check=True)
        subprocess.run([vips, "rawsave", blurred, job["output"]], check=True)
    print("ok")


main()
