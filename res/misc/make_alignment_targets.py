#!/usr/bin/env python3
"""Writes the overhead camera alignment pattern: the project (misc/alignmenttargets.kxpt, one
group about the origin in mm, four numbered corner marks 180 mm apart) and its picture
(graphics/alignment-targets.png). Run from anywhere; writes under res/."""
import math
import os
import struct
import zlib

RES = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MARKS = [(-90, 90), (90, 90), (90, -90), (-90, -90)]

# Block digits on a 3 x 5 cell grid, y up: each a closed outline (cell units).
DIGITS = {
    1: [(1, 0), (2, 0), (2, 5), (1, 5), (0, 4), (1, 4)],
    2: [(0, 0), (3, 0), (3, 1), (1, 1), (1, 2), (3, 2), (3, 5), (0, 5), (0, 4), (2, 4), (2, 3),
        (0, 3)],
    3: [(0, 0), (3, 0), (3, 5), (0, 5), (0, 4), (2, 4), (2, 3), (1, 3), (1, 2), (2, 2), (2, 1),
        (0, 1)],
    4: [(2, 0), (3, 0), (3, 5), (2, 5), (2, 3), (1, 3), (1, 5), (0, 5), (0, 2), (2, 2)],
}
DIGIT_HEIGHT = 18.5
CELL = DIGIT_HEIGHT / 5


def num(v):
    return '%g' % round(v, 4)


class Ids:
    def __init__(self):
        self.n = 0

    def next(self):
        self.n += 1
        return self.n - 1


def path_xml(ids, layer, points, closed, indent):
    ident = ids.next()
    verts = ''.join('V%s %s' % (num(x), num(y)) for x, y in points)
    prims = 'LineClosed' if closed else 'LineOpen'
    pad = ' ' * indent
    return (f'{pad}<Shape Type="Path" CutIndex="{layer}" VertID="{ident}" PrimID="{ident}">\n'
            f'{pad}    <XForm>1 0 0 1 0 0</XForm>\n'
            f'{pad}    <VertList>{verts}</VertList>\n'
            f'{pad}    <PrimList>{prims}</PrimList>\n'
            f'{pad}</Shape>\n')


def circle_xml(layer, cx, cy, r, indent):
    pad = ' ' * indent
    return (f'{pad}<Shape Type="Ellipse" CutIndex="{layer}" Rx="{num(r)}" Ry="{num(r)}">\n'
            f'{pad}    <XForm>1 0 0 1 {num(cx)} {num(cy)}</XForm>\n'
            f'{pad}</Shape>\n')


def quarter(cx, cy, r, start):
    pts = [(cx, cy)]
    for i in range(17):
        a = math.radians(start + 90 * i / 16)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def digit_outline(n, mx, my):
    # Beside the mark, towards the vertical centre line, centred on the mark's height.
    w = 3 * CELL
    left = mx + 14 if mx < 0 else mx - 14 - w
    bottom = my - DIGIT_HEIGHT / 2
    return [(left + x * CELL, bottom + y * CELL) for x, y in DIGITS[n]]


def pattern_shapes():
    """(layer, kind, data) of every shape, kind 'circle' (cx, cy, r), 'line', 'closed'."""
    out = [(1, 'circle', (0, 0, 5.5)), (1, 'circle', (0, 0, 10.5))]
    for n, (mx, my) in enumerate(MARKS, 1):
        out.append((1, 'circle', (mx, my, 10.5)))
        out.append((1, 'line', [(mx - 10.5, my), (mx + 10.5, my)]))
        out.append((1, 'line', [(mx, my - 10.5), (mx, my + 10.5)]))
        out.append((0, 'closed', quarter(mx, my, 7.5, 0)))
        out.append((0, 'closed', quarter(mx, my, 7.5, 180)))
        out.append((1, 'closed', digit_outline(n, mx, my)))
    return out


def write_pattern():
    ids = Ids()
    children = []
    for layer, kind, data in pattern_shapes():
        if kind == 'circle':
            children.append(circle_xml(layer, *data, 12))
        else:
            children.append(path_xml(ids, layer, data, kind == 'closed', 12))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<KerfXpertProject AppVersion="1.6.03" FormatVersion="1">\n'
            '    <CutSetting type="Scan">\n'
            '        <index Value="0"/>\n'
            '        <name Value="C00"/>\n'
            '        <maxPower Value="20"/>\n'
            '        <speed Value="200"/>\n'
            '        <interval Value="0.2"/>\n'
            '        <bidir Value="1"/>\n'
            '        <overscan Value="1"/>\n'
            '        <overscanPercent Value="5"/>\n'
            '        <priority Value="0"/>\n'
            '    </CutSetting>\n'
            '    <CutSetting type="Cut">\n'
            '        <index Value="1"/>\n'
            '        <name Value="C01"/>\n'
            '        <maxPower Value="20"/>\n'
            '        <speed Value="20"/>\n'
            '        <priority Value="1"/>\n'
            '    </CutSetting>\n'
            '    <Shape Type="Group">\n'
            '        <XForm>1 0 0 1 0 0</XForm>\n'
            '        <Children>\n' + ''.join(children) +
            '        </Children>\n'
            '    </Shape>\n'
            '</KerfXpertProject>\n')
    with open(os.path.join(RES, 'misc', 'alignmenttargets.kxpt'), 'w') as f:
        f.write(text)


def write_picture():
    size, margin = 240, 12
    k = (size - 2 * margin) / 222.0
    px = bytearray([255]) * (size * size)

    def to_px(x, y):
        return (size / 2 + x * k, size / 2 - y * k)

    def dot(x, y):
        xi, yi = int(x), int(y)
        if 0 <= xi < size and 0 <= yi < size:
            px[yi * size + xi] = 0

    def line(a, b):
        (x0, y0), (x1, y1) = to_px(*a), to_px(*b)
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            t = i / steps
            dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)

    for layer, kind, data in pattern_shapes():
        if kind == 'circle':
            cx, cy, r = data
            pts = [(cx + r * math.cos(a / 32 * 2 * math.pi), cy + r * math.sin(a / 32 * 2 * math.pi))
                   for a in range(33)]
        else:
            pts = data + ([data[0]] if kind == 'closed' else [])
        for a, b in zip(pts, pts[1:]):
            line(a, b)
    raw = b''.join(b'\x00' + bytes(px[y * size:(y + 1) * size]) for y in range(size))

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 0, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(os.path.join(RES, 'graphics', 'alignment-targets.png'), 'wb') as f:
        f.write(png)


if __name__ == '__main__':
    write_pattern()
    write_picture()
