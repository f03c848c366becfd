#!/usr/bin/env python3
"""Writes the galvo lens calibration artwork: the test pattern project
(misc/GalvoCalibration.kxpt2, the design square 0 to 100), the orientation picture
(graphics/OrientationDragon.png), the measurement guide (graphics/CalibrationGuide.png)
and the wizard's background (icons/logo-blur.png). Run from anywhere; writes under res/."""
import os
import struct
import zlib

RES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The orientation mark, y up: an "F" with a dot beside its foot (no symmetry, so all
# eight mirror images and transpositions differ).
MARK_F = [(80, 80), (84, 80), (84, 86), (91, 86), (91, 89.5), (84, 89.5), (84, 91.5),
          (95, 91.5), (95, 95.5), (80, 95.5)]
MARK_DOT = [(88, 80), (91, 80), (91, 83), (88, 83)]
MARK_BOX = (80.0, 80.0, 95.0, 95.5)


def num(v):
    return ('%g' % v)


def path_xml(ident, points, closed, indent):
    verts = ''.join('V%s %s' % (num(x), num(y)) for x, y in points)
    prims = 'LineClosed' if closed else 'LineOpen'
    pad = ' ' * indent
    return (f'{pad}<Shape Type="Path" CutIndex="0" VertID="{ident}" PrimID="{ident}">\n'
            f'{pad}    <XForm>1 0 0 1 0 0</XForm>\n'
            f'{pad}    <VertList>{verts}</VertList>\n'
            f'{pad}    <PrimList>{prims}</PrimList>\n'
            f'{pad}</Shape>\n')


def group_xml(children, indent):
    pad = ' ' * indent
    return (f'{pad}<Shape Type="Group">\n'
            f'{pad}    <XForm>1 0 0 1 0 0</XForm>\n'
            f'{pad}    <Children>\n' + ''.join(children) +
            f'{pad}    </Children>\n'
            f'{pad}</Shape>\n')


def write_pattern():
    ids = iter(range(100))
    cross = group_xml([path_xml(next(ids), [(50, 0), (50, 100)], False, 12),
                       path_xml(next(ids), [(0, 50), (100, 50)], False, 12)], 4)
    mark = group_xml([path_xml(next(ids), MARK_F, True, 12),
                      path_xml(next(ids), MARK_DOT, True, 12)], 4)
    edges = [[(100, 0), (0, 0)], [(0, 0), (0, 100)], [(0, 100), (100, 100)],
             [(100, 100), (100, 0)]]
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<KerfXpertProject AppVersion="1.6.03" FormatVersion="1">\n'
            '    <CutSetting type="Cut">\n'
            '        <index Value="0"/>\n'
            '        <name Value="C00"/>\n'
            '    </CutSetting>\n' + cross + mark +
            ''.join(path_xml(next(ids), e, False, 4) for e in edges) +
            '</KerfXpertProject>\n')
    with open(os.path.join(RES, 'misc', 'GalvoCalibration.kxpt2'), 'w') as f:
        f.write(text)


class Canvas:
    def __init__(self, w, h, grey=255):
        self.w, self.h = w, h
        self.px = bytearray([grey]) * (w * h)

    def fill_rect(self, x0, y0, x1, y1, v):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.px[y * self.w + x] = v

    def fill_polygon(self, pts, v):
        for y in range(self.h):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(max(0, int(round(a))), min(self.w, int(round(b)))):
                    self.px[y * self.w + x] = v

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(self.px[y * self.w:(y + 1) * self.w])
                       for y in range(self.h))

        def chunk(kind, data):
            c = kind + data
            return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

        png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 0, 0, 0, 0))
               + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
        with open(path, 'wb') as f:
            f.write(png)


def draw_mark(canvas, left, top, size):
    """The mark (y up) into the square of the picture (y down)."""
    x0, y0, x1, y1 = MARK_BOX
    k = size / (y1 - y0)

    def to_px(p):
        return (left + (p[0] - x0) * k, top + (y1 - p[1]) * k)
    canvas.fill_polygon([to_px(p) for p in MARK_F], 0)
    canvas.fill_polygon([to_px(p) for p in MARK_DOT], 0)


def write_pictures():
    dragon = Canvas(180, 180)
    draw_mark(dragon, 15, 15, 150)
    dragon.save(os.path.join(RES, 'graphics', 'OrientationDragon.png'))

    guide = Canvas(479, 479)
    for c in (35, 239, 444):
        guide.fill_rect(0, c - 1, 479, c + 2, 0)
        guide.fill_rect(c - 1, 0, c + 2, 479, 0)
    draw_mark(guide, 330, 70, 80)
    guide.save(os.path.join(RES, 'graphics', 'CalibrationGuide.png'))

    logo = Canvas(240, 640)
    for y in range(640):
        v = 255 - int(24 * (1 - abs(y - 320) / 320.0))
        logo.fill_rect(0, y, 240, y + 1, v)
    logo.save(os.path.join(RES, 'icons', 'logo-blur.png'))


if __name__ == '__main__':
    write_pattern()
    write_pictures()
