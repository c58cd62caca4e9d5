#!/usr/bin/env python3
"""Prints one line per entry under a folder: path, kind, size, SHA-256 and modification time in nanoseconds,
links not followed, so that two runs can be compared for any change at all."""
import hashlib
import os
import sys

root = sys.argv[1]
for folder, dirs, files in os.walk(root):
    dirs.sort()
    for name in sorted(dirs + files):
        path = os.path.join(folder, name)
        info = os.lstat(path)
        if os.path.islink(path):
            kind, digest = "link", os.readlink(path)
        elif os.path.isdir(path):
            kind, digest = "dir", ""
        else:
            kind = "file"
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
        print(os.path.relpath(path, root), kind, info.st_size if kind == "file" else 0, digest, info.st_mtime_ns)
