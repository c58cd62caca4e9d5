#!/usr/bin/env python3
"""Metafile fixtures and outside renderers for the metafile player's tests.

Job (JSON file, first argument):
  {"make": DIR}                     writes the fixtures (EMF and placeable WMF built with struct) into DIR
  {"svg": SVG, "to": "emf"|"wmf", "dir": DIR}
                                    LibreOffice's own export of an SVG; prints the written file's path
  {"render": FILE, "by": "libreoffice"|"wmf2gd", "ours": RAW, "width": W, "height": H, "mask": [[x0,y0,x1,y1]]}
                                    draws FILE with LibreOffice (PDF on A4, pdftoppm without antialiasing) or
                                    libwmf's wmf2gd and compares it with our W x H RGB render in RAW (over white)
                                    away from colour edges and masked boxes; prints JSON statistics.
Exits 77 when a tool is missing.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

# ---- EMF -------------------------------------------------------------------------------------------------

EMR = dict(HEADER=1, POLYGON=3, POLYLINE=4, POLYBEZIERTO=5, SETWINDOWEXTEX=9, SETWINDOWORGEX=10,
           SETVIEWPORTEXTEX=11, SETVIEWPORTORGEX=12, EOF=14, SETMAPMODE=17, SETBKMODE=18, SETPOLYFILLMODE=19,
           SETROP2=20, SETTEXTALIGN=22, SETTEXTCOLOR=24, SETBKCOLOR=25, MOVETOEX=27, SAVEDC=33, RESTOREDC=34,
           SETWORLDTRANSFORM=35, SELECTOBJECT=37, CREATEPEN=38, CREATEBRUSHINDIRECT=39, DELETEOBJECT=40,
           ELLIPSE=42, RECTANGLE=43, LINETO=54, BEGINPATH=59, ENDPATH=60, CLOSEFIGURE=61, FILLPATH=62,
           STROKEANDFILLPATH=63, INTERSECTCLIPRECT=30, EXCLUDECLIPRECT=29, COMMENT=70, STRETCHDIBITS=81,
           EXTCREATEFONTINDIRECTW=82, EXTTEXTOUTW=84, POLYGON16=86, POLYLINE16=87, POLYBEZIERTO16=88,
           POLYPOLYGON16=91, CREATEDIBPATTERNBRUSHPT=94, EXTCREATEPEN=95)

NULL_PEN = 0x80000008
NULL_BRUSH = 0x80000005
BLACK_PEN = 0x80000007


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


class Emf:
    """Records in logical units under MM_ANISOTROPIC; width x height pixels at 96 per inch."""

    def __init__(self, width, height, window=None, handles=16):
        self.width, self.height, self.handles = width, height, handles
        self.records = []
        if window:
            self.rec('SETMAPMODE', struct.pack('<I', 8))
            self.rec('SETWINDOWORGEX', struct.pack('<ii', 0, 0))
            self.rec('SETWINDOWEXTEX', struct.pack('<ii', *window))
            self.rec('SETVIEWPORTORGEX', struct.pack('<ii', 0, 0))
            self.rec('SETVIEWPORTEXTEX', struct.pack('<ii', width, height))

    def rec(self, name, payload=b''):
        kind = EMR[name] if isinstance(name, str) else name
        payload += b'\0' * (-len(payload) % 4)
        self.records.append(struct.pack('<II', kind, 8 + len(payload)) + payload)

    def pen(self, ih, style, width, color):
        self.rec('CREATEPEN', struct.pack('<IIiiI', ih, style, width, 0, color))

    def brush(self, ih, color, style=0, hatch=0):
        self.rec('CREATEBRUSHINDIRECT', struct.pack('<IIII', ih, style, color, hatch))

    def select(self, ih):
        self.rec('SELECTOBJECT', struct.pack('<I', ih))

    def rect(self, l, t, r, b, name='RECTANGLE'):
        self.rec(name, struct.pack('<iiii', l, t, r, b))

    def poly16(self, name, pts):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.rec(name, struct.pack('<iiiiI', min(xs), min(ys), max(xs), max(ys), len(pts)) +
                 b''.join(struct.pack('<hh', *p) for p in pts))

    def data(self):
        frame_w = round(self.width * 2540 / 96)
        frame_h = round(self.height * 2540 / 96)
        body = b''.join(self.records) + struct.pack('<IIIII', EMR['EOF'], 20, 0, 16, 20)
        count = len(self.records) + 2
        total = 108 + len(body)
        header = struct.pack('<II4i4iIIIIHHIII2i2iIII2i', 1, 108, 0, 0, self.width - 1, self.height - 1,
                             0, 0, frame_w - 1, frame_h - 1, 0x464D4520, 0x10000, total, count, self.handles,
                             0, 0, 0, 0, 960, 960, 254, 254, 0, 0, 0, 254000, 254000)
        return header + body


# ---- WMF -------------------------------------------------------------------------------------------------

class Wmf:
    """A placeable WMF whose bbox is (0, 0, ext) in units of which `inch` make an inch."""

    def __init__(self, ext, inch, objects=16):
        self.ext, self.inch, self.objects = ext, inch, objects
        self.records = []
        self.rec(0x020B, struct.pack('<hh', 0, 0))
        self.rec(0x020C, struct.pack('<hh', ext[1], ext[0]))

    def rec(self, function, payload=b''):
        payload += b'\0' * (len(payload) % 2)
        self.records.append(struct.pack('<IH', 3 + len(payload) // 2, function) + payload)

    def pen(self, style, width, color):
        self.rec(0x02FA, struct.pack('<HhhI', style, width, 0, color))

    def brush(self, color, style=0, hatch=0):
        self.rec(0x02FC, struct.pack('<HIH', style, color, hatch))

    def select(self, index):
        self.rec(0x012D, struct.pack('<H', index))

    def delete(self, index):
        self.rec(0x01F0, struct.pack('<H', index))

    def rect(self, l, t, r, b, function=0x041B):
        self.rec(function, struct.pack('<hhhh', b, r, t, l))

    def polygon(self, pts):
        self.rec(0x0324, struct.pack('<H', len(pts)) + b''.join(struct.pack('<hh', *p) for p in pts))

    def data(self):
        body = b''.join(self.records) + struct.pack('<IH', 3, 0)
        words = 9 + len(body) // 2
        biggest = max(len(r) for r in self.records) // 2
        place = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, self.ext[0], self.ext[1], self.inch, 0)
        check = 0
        for i in range(0, 20, 2):
            check ^= struct.unpack_from('<H', place, i)[0]
        header = struct.pack('<HHHIHIH', 1, 9, 0x0300, words, self.objects, biggest, 0)
        return place + struct.pack('<H', check) + header + body


# ---- The drawing both formats hold -----------------------------------------------------------------------

# Logical units: 2400 x 1200 on a 240 x 120 pixel picture (10 units a pixel).
SHAPES = [
    # (kind, brush colour, pen colour or None, pen width, geometry)
    ('rect', rgb(220, 30, 30), rgb(0, 0, 0), 0, (100, 100, 900, 700)),
    ('polygon', rgb(30, 160, 60), None, 0, [(1000, 100), (1500, 700), (600, 900)]),
    ('ellipse', rgb(40, 60, 220), rgb(20, 20, 20), 30, (1300, 200, 2300, 1100)),
    ('rect', rgb(250, 200, 20), None, 0, (200, 850, 1100, 1150)),
    ('polygon', rgb(160, 40, 160), rgb(0, 120, 120), 0, [(1700, 80), (2350, 80), (2350, 500), (2000, 300)]),
]


def shapes_emf():
    emf = Emf(240, 120, window=(2400, 1200))
    emf.rec('SETPOLYFILLMODE', struct.pack('<I', 1))
    for i, (kind, fill, line, width, geom) in enumerate(SHAPES):
        emf.brush(1, fill)
        if line is None:
            emf.select(NULL_PEN)
        else:
            emf.pen(2, 0, width, line)
            emf.select(2)
        emf.select(1)
        emf.rec('SAVEDC')
        if kind == 'rect':
            emf.rect(*geom)
        elif kind == 'ellipse':
            emf.rect(*geom, name='ELLIPSE')
        else:
            emf.poly16('POLYGON16', geom)
        emf.rec('RESTOREDC', struct.pack('<i', -1))
        emf.select(BLACK_PEN)
        emf.select(0x80000000)
        emf.rec('DELETEOBJECT', struct.pack('<I', 1))
        if line is not None:
            emf.rec('DELETEOBJECT', struct.pack('<I', 2))
    return emf.data()


def shapes_wmf(shapes=SHAPES):
    wmf = Wmf((2400, 1200), 960)
    wmf.rec(0x0106, struct.pack('<H', 1))
    for kind, fill, line, width, geom in shapes:
        wmf.brush(fill)          # slot 0
        wmf.pen(5 if line is None else 0, width, line or 0)  # slot 1
        wmf.select(0)
        wmf.select(1)
        if kind == 'rect':
            wmf.rect(*geom)
        elif kind == 'ellipse':
            wmf.rect(*geom, function=0x0418)
        else:
            wmf.polygon(geom)
        wmf.delete(0)
        wmf.delete(1)
    return wmf.data()


def brushes_emf():
    """Areas filled with brushes the file selects itself (solid, hatched), outlined with its own pens, and a
    bezier path: for the pen and brush overrides."""
    emf = Emf(200, 100, window=(2000, 1000))
    emf.rec('SETBKMODE', struct.pack('<I', 1))
    emf.brush(1, rgb(0, 200, 0))
    emf.brush(2, rgb(0, 0, 200), style=2, hatch=4)
    emf.pen(3, 0, 40, rgb(0, 0, 0))
    emf.pen(4, 0, 0, rgb(200, 200, 0))
    emf.select(1)
    emf.select(3)
    emf.rect(100, 100, 900, 900)
    emf.select(2)
    emf.select(4)
    emf.rect(1000, 100, 1900, 500, name='ELLIPSE')
    emf.select(1)
    emf.rec('BEGINPATH')
    emf.rec('MOVETOEX', struct.pack('<ii', 1000, 900))
    emf.poly16('POLYBEZIERTO16', [(1200, 500), (1700, 500), (1900, 900)])
    emf.rec('CLOSEFIGURE')
    emf.rec('ENDPATH')
    emf.rec('STROKEANDFILLPATH', struct.pack('<iiii', 1000, 500, 1900, 900))
    return emf.data()


def text_emf():
    """One line of text in a known box, for the masked comparisons and the font path."""
    emf = Emf(200, 60)
    face = 'Liberation Sans'.encode('utf-16-le').ljust(64, b'\0')
    logfont = struct.pack('<iiiiiBBBBBBBB', -32, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + face
    emf.rec('EXTCREATEFONTINDIRECTW', struct.pack('<I', 1) + logfont + b'\0' * (92 - 28 - 64 + 0))
    emf.select(1)
    emf.rec('SETTEXTCOLOR', struct.pack('<I', rgb(0, 0, 160)))
    emf.rec('SETBKMODE', struct.pack('<I', 1))
    emf.rec('SETTEXTALIGN', struct.pack('<I', 24))
    text = 'Sigil'.encode('utf-16-le')
    emrtext = struct.pack('<iiIIIiiiiI', 20, 45, 5, 76, 0, 0, 0, -1, -1, 0)
    emf.rec('EXTTEXTOUTW', struct.pack('<iiiiIff', 0, 0, 199, 59, 1, 1.0, 1.0) + emrtext + text)
    return emf.data()


# Clip art as users draw it, for LibreOffice to export as its own EMF and WMF.
ART_SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="64mm" height="32mm" viewBox="0 0 640 320">
  <rect x="20" y="20" width="260" height="180" fill="#d02020" stroke="#000000" stroke-width="6"/>
  <circle cx="450" cy="170" r="120" fill="#2040e0"/>
  <polygon points="300,40 420,280 160,300" fill="#20a040"/>
  <rect x="480" y="20" width="140" height="80" fill="#f0c020"/>
  <path d="M 40 300 C 100 220 200 220 260 300 Z" fill="#a020a0" stroke="#008080" stroke-width="4"/>
</svg>
"""


def dib(width, height, bits, palette=()):
    """A packed bitmap: header, colour table, rows bottom-up padded to 4 bytes."""
    stride = (width * bits + 31) // 32 * 4
    rows = b''
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            if bits == 24:
                row[3 * x:3 * x + 3] = bytes(((x * 40) % 256, (y * 60) % 256, 128))
            else:
                row[x] = (x + y) % len(palette)
        rows += bytes(row)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(rows), 3780, 3780, len(palette), 0)
    return header + table, rows


def picture_emf():
    """A 24-bit and a palette bitmap stretched over the picture, the second with SRCAND."""
    emf = Emf(60, 40)
    for (x, y, w, h, bits, palette, rop) in ((0, 0, 40, 30, 24, (), 0xCC0020),
                                              (20, 10, 40, 30, 8, ((255, 0, 0), (0, 255, 0), (0, 0, 255)),
                                               0x8800C6)):
        bmi, rows = dib(5, 4, bits, palette)
        emf.rec('STRETCHDIBITS', struct.pack('<4i6i6I2i', x, y, x + w - 1, y + h - 1, x, y, 0, 0, 5, 4, 80,
                                              len(bmi), 80 + len(bmi), len(rows), 0, rop, w, h) + bmi + rows)
    return emf.data()


def picture_wmf():
    wmf = Wmf((60, 40), 96)
    bmi, rows = dib(5, 4, 24)
    wmf.rec(0x0F43, struct.pack('<IH8h', 0xCC0020, 0, 4, 5, 0, 0, 30, 40, 5, 10) + bmi + rows)
    return wmf.data()


def make(directory):
    os.makedirs(directory, exist_ok=True)
    files = {
        'art.svg': ART_SVG.encode(),
        'shapes.emf': shapes_emf(),
        'shapes.wmf': shapes_wmf(),
        # For libwmf, whose picture is the drawing's bounding box and whose ellipses stay unfilled: a
        # background over the whole frame and no ellipse.
        'plain.wmf': shapes_wmf([('rect', rgb(230, 230, 230), None, 0, (0, 0, 2400, 1200))] +
                                [s for s in SHAPES if s[0] != 'ellipse']),
        'brushes.emf': brushes_emf(),
        'text.emf': text_emf(),
        'picture.emf': picture_emf(),
        'picture.wmf': picture_wmf(),
    }
    for name, data in files.items():
        with open(os.path.join(directory, name), 'wb') as f:
            f.write(data)
    print(json.dumps(sorted(files)))


# ---- Outside renderers -----------------------------------------------------------------------------------

def need(tool):
    if not shutil.which(tool):
        sys.exit(77)


def libreoffice_convert(source, to, out_dir):
    need('soffice')
    profile = tempfile.mkdtemp(prefix='sc_lo_profile_')
    try:
        subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--convert-to', to,
                        '--outdir', out_dir, source], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    base = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(out_dir, base + '.' + to.split(':')[0])


def render_libreoffice(path, work):
    """The picture at 96 pixels per inch, aliased, on its A4 page."""
    need('pdftoppm')
    pdf = libreoffice_convert(path, 'pdf', work)
    subprocess.run(['pdftoppm', '-r', '96', '-aa', 'no', '-aaVector', 'no', '-png', '-singlefile', pdf,
                    os.path.join(work, 'page')], check=True, timeout=120)
    return os.path.join(work, 'page.png')


def render_wmf2gd(path, work, width, height):
    need('wmf2gd')
    out = os.path.join(work, 'wmf.png')
    subprocess.run(['wmf2gd', '-t', 'png', '--maxwidth=%d' % width, '--maxheight=%d' % height, '--maxsize',
                    '-o', out, path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120)
    return out


def compare(job):
    try:
        import numpy as np
        from PIL import Image
    except ImportError:
        sys.exit(77)
    w, h = job['width'], job['height']
    ours = np.frombuffer(open(job['ours'], 'rb').read(), dtype=np.uint8).reshape(h, w, 3).astype(int)
    work = tempfile.mkdtemp(prefix='sc_metafile_peer_')
    try:
        if job['by'] == 'libreoffice':
            page = np.asarray(Image.open(render_libreoffice(job['render'], work)).convert('RGB')).astype(int)
            # The picture sits centred on the page; find its exact place near the centre.
            cx = (page.shape[1] - w) // 2
            cy = (page.shape[0] - h) // 2
            candidates = [(dx, dy) for dx in range(-3, 4) for dy in range(-3, 4)]
        else:
            page = np.asarray(Image.open(render_wmf2gd(job['render'], work, w, h)).convert('RGB')).astype(int)
            cx = cy = 0
            candidates = [(0, 0)]
            if page.shape[0] < h or page.shape[1] < w:
                pad = np.full((max(h, page.shape[0]), max(w, page.shape[1]), 3), 255)
                pad[:page.shape[0], :page.shape[1]] = page
                page = pad
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # Colour edges of either picture, widened by a pixel, and the masked boxes are left out.
    def edges(img):
        e = np.zeros(img.shape[:2], bool)
        d = np.abs(np.diff(img, axis=0)).max(axis=2) > 24
        e[1:] |= d
        e[:-1] |= d
        d = np.abs(np.diff(img, axis=1)).max(axis=2) > 24
        e[:, 1:] |= d
        e[:, :-1] |= d
        grown = e.copy()
        for dy in range(-1, 2):
            for dx in range(-1, 2):
                grown |= np.roll(np.roll(e, dy, axis=0), dx, axis=1)
        return grown

    best = None
    for dx, dy in candidates:
        x0, y0 = cx + dx, cy + dy
        if x0 < 0 or y0 < 0 or x0 + w > page.shape[1] or y0 + h > page.shape[0]:
            continue
        peer = page[y0:y0 + h, x0:x0 + w]
        skip = edges(peer) | edges(ours)
        skip[:2, :] = skip[-2:, :] = True
        skip[:, :2] = skip[:, -2:] = True
        for x_0, y_0, x_1, y_1 in job.get('mask', []):
            skip[y_0:y_1, x_0:x_1] = True
        diff = np.abs(peer - ours).max(axis=2)
        total = int(diff.sum())
        keep = ~skip
        bad = int(((diff > job.get('levels', 6)) & keep).sum())
        stats = {'compared': int(keep.sum()), 'bad': bad, 'max': int(diff[keep].max()) if keep.any() else 0,
                 'dx': dx, 'dy': dy, 'total': total, 'inked': int(((peer.min(axis=2) < 250) & keep).sum())}
        # The place where the whole pictures agree best, edges included.
        if best is None or stats['total'] < best['total']:
            best = stats
    if os.environ.get('SC_PEER_DEBUG'):
        x0, y0 = cx + best['dx'], cy + best['dy']
        both = np.concatenate([page[y0:y0 + h, x0:x0 + w], ours], axis=1).astype(np.uint8)
        Image.fromarray(both).resize((both.shape[1] * 3, both.shape[0] * 3), Image.NEAREST).save(
            os.path.join(os.environ['SC_PEER_DEBUG'], os.path.basename(job['render']) + '.' + job['by'] + '.png'))
    print(json.dumps(best))


def main():
    job = json.load(open(sys.argv[1]))
    if 'make' in job:
        make(job['make'])
    elif 'svg' in job:
        print(json.dumps({'file': libreoffice_convert(job['svg'], job['to'], job['dir'])}))
    else:
        compare(job)


if __name__ == '__main__':
    main()
