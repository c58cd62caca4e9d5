#!/usr/bin/env python3
"""Starts Sigilcraft on a virtual X display, takes a screenshot with ImageMagick's import and checks that it
shows a page with rulers: a white square (the 127 x 127 mm page, fitted) on the grey work space, a top ruler
whose ticks repeat along its length and a left ruler likewise. The PNG stays where the caller says, for a
person to look at.

usage: view_screenshot.py <sigilcraft> <output.png>
Exit code 77 (skipped) when xvfb-run, import or Pillow is missing."""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    program, output = sys.argv[1], sys.argv[2]
    try:
        from PIL import Image
    except ImportError:
        print("skipped: Pillow (python3-pil) is not installed")
        return SKIP
    for tool in ("xvfb-run", "import"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            return SKIP

    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "shot.sh")
        with open(script, "w") as f:
            f.write(f"""#!/bin/sh
"{program}" & pid=$!
# The window shows itself, then fits the page; give a slow (sanitised) build time for both.
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    sleep 1
    if xwininfo -root -tree 2>/dev/null | grep -q '"Sigilcraft"'; then break; fi
done
sleep 3
import -window root "{output}"
kill $pid
wait $pid 2>/dev/null
exit 0
""")
        os.chmod(script, 0o755)
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)  # a real (virtual) X display this time
        env["XDG_RUNTIME_DIR"] = work
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", script], env=env, check=True,
                       timeout=120)

    image = Image.open(output).convert("RGB")
    width, height = image.size
    px = image.load()
    print(f"screenshot {output}: {width} x {height}")

    def white(p):
        return min(p) >= 250

    # The page: the run of pixels that are not the grey work space, past the rulers, along the middle row and
    # column of the window (the main window sits at the top-left of the screen, 1024 x 720 by default).
    def grey(p):
        return max(p) - min(p) <= 6 and 150 <= p[0] <= 200

    def page_run(points, start):
        first = next((i for i in range(start, len(points)) if grey(points[i])), None)
        if first is None:
            return 0, 0
        begin = next((i for i in range(first, len(points)) if not grey(points[i])), None)
        if begin is None:
            return 0, 0
        end = next((i for i in range(begin, len(points)) if grey(points[i])), len(points))
        return end - begin, begin

    window_w, window_h = min(width, 1024), min(height, 720)
    page_w, page_x = page_run([px[x, window_h // 2] for x in range(window_w)], 30)
    page_h, page_y = page_run([px[window_w // 4, y] for y in range(window_h)], 30)
    print(f"page: {page_w} x {page_h} pixels at ({page_x}, {page_y})")
    failures = []
    if page_w < 300 or page_h < 300:
        failures.append("no fitted page in the window")
    elif abs(page_w - page_h) > max(4, page_w * 0.02):
        failures.append(f"the 127 x 127 mm page is not square: {page_w} x {page_h}")
    elif not white(px[page_x + page_w // 2, page_y + page_h // 2]):
        failures.append("the page is not white")

    # Rulers: dark tick marks repeating along a row just inside the top ruler and a column of the left one.
    def ticks(points):
        dark = [i for i, p in enumerate(points) if max(p) < 110]
        gaps = [b - a for a, b in zip(dark, dark[1:]) if b - a > 1]
        return len(dark), gaps

    top_ruler_row = next((y for y in range(2, 40) if ticks([px[x, y] for x in range(60, window_w - 60)])[0] > 40),
                         None)
    left_ruler_col = next((x for x in range(2, 40) if ticks([px[x, y] for y in range(80, window_h - 80)])[0] > 30),
                          None)
    if top_ruler_row is None:
        failures.append("no top ruler with ticks")
    if left_ruler_col is None:
        failures.append("no left ruler with ticks")
    if top_ruler_row is not None and left_ruler_col is not None:
        if not (top_ruler_row < page_y and left_ruler_col < page_x):
            failures.append("the rulers are not above and left of the page")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
