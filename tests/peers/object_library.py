"""Pictures of the object library's tests, drawn by Pillow.

  picture FILE W H [interlaced]   a PNG whose pixel (x, y) is (7x, 5y, x + y) mod 256, alpha 255 - (x mod 128)
  icon FILE SIDE OUT              OUT: the raw RGB bytes of FILE's top-left SIDE x SIDE pixels over white
                                  (white beyond the picture), as an icon shows them
  pixels FILE OUT                 OUT: FILE's raw RGBA bytes, row by row
"""
import sys
from PIL import Image


def picture(path, w, h, interlaced=False):
    im = Image.new('RGBA', (w, h))
    im.putdata([((7 * x) % 256, (5 * y) % 256, (x + y) % 256, 255 - (x % 128))
                for y in range(h) for x in range(w)])
    if interlaced:
        # Pillow writes no Adam7; libpng's pngcrush-free way is not available, so ImageMagick does it.
        import subprocess
        tmp = path + '.plain.png'
        im.save(tmp)
        subprocess.check_call(['convert', tmp, '-interlace', 'PNG', path])
        import os
        os.remove(tmp)
    else:
        im.save(path)


def icon(path, side, out):
    im = Image.open(path).convert('RGBA')
    canvas = Image.new('RGBA', (side, side), (255, 255, 255, 255))
    part = im.crop((0, 0, min(side, im.size[0]), min(side, im.size[1])))
    canvas.alpha_composite(part, (0, 0))
    open(out, 'wb').write(canvas.convert('RGB').tobytes())


def pixels(path, out):
    open(out, 'wb').write(Image.open(path).convert('RGBA').tobytes())


if __name__ == '__main__':
    cmd = sys.argv[1]
    if cmd == 'picture':
        picture(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), len(sys.argv) > 5)
    elif cmd == 'icon':
        icon(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif cmd == 'pixels':
        pixels(sys.argv[2], sys.argv[3])
