#!/usr/bin/env python3
"""Draws the canvas tool cursors as small PNGs (black on transparent)."""
import math
import struct
import zlib


def png(name, w, h, pixels):
    raw = b''.join(b'\x00' + bytes(sum((pixels[y][x] for x in range(w)), ())) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(name, 'wb') as f:
        f.write(data)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def dot(self, x, y):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = (0, 0, 0, 255)

    def line(self, x0, y0, x1, y1):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)

    def circle(self, cx, cy, r):
        for i in range(64):
            a = 2 * math.pi * i / 64
            self.dot(cx + r * math.cos(a), cy + r * math.sin(a))

    def cross(self, cx=8, cy=8, r=7):
        self.line(cx - r, cy, cx - 2, cy)
        self.line(cx + 2, cy, cx + r, cy)
        self.line(cx, cy - r, cx, cy - 2)
        self.line(cx, cy + 2, cx, cy + r)

    def save(self, name):
        png(name, self.w, self.h, self.p)


def small(name, extra):
    c = Canvas(17, 17)
    c.cross()
    extra(c)
    c.save(name)


small('PointCursor-sm.png', lambda c: c.circle(8, 8, 3))
small('IntersectionCursor-sm.png', lambda c: (c.line(5, 5, 11, 11), c.line(5, 11, 11, 5)))
small('LineCursor-sm.png', lambda c: c.line(3, 13, 13, 13))
small('LineCenter-sm.png', lambda c: (c.line(3, 13, 13, 13), c.line(8, 11, 8, 15)))
small('PointCursor-Fillet-sm.png', lambda c: (c.circle(8, 8, 3), c.line(11, 16, 16, 11)))
small('FilletCursor-NoCurved-sm.png', lambda c: (c.line(11, 11, 16, 16), c.line(11, 16, 16, 11)))
small('FilletCursor-NoSpace-sm.png', lambda c: (c.line(11, 13, 16, 13), c.line(11, 15, 16, 15)))
small('PointCursor-Corner-sm.png', lambda c: (c.circle(8, 8, 3), c.line(11, 11, 16, 11), c.line(11, 11, 11, 16)))
small('CursorInvalid.png', lambda c: (c.circle(8, 8, 5), c.line(4, 4, 12, 12)))
small('CursorInsertTab.png', lambda c: (c.line(11, 14, 16, 14), c.line(13, 12, 13, 16)))
small('CursorMoveTab.png', lambda c: (c.line(11, 14, 16, 14), c.line(13, 11, 13, 16), c.line(11, 13, 13, 11)))

bend = Canvas(33, 21)
bend.cross(16, 10, 8)
for i in range(20):
    bend.dot(4 + i * 1.3, 18 - 6 * math.sin(math.pi * i / 19))
bend.save('BendCursor.png')

rot = Canvas(17, 17)
rot.line(2, 2, 2, 8)
rot.line(2, 2, 8, 2)
for i in range(40):
    a = math.pi * 0.5 * i / 39
    rot.dot(2 + 12 * math.cos(a), 2 + 12 * math.sin(a))
rot.save('Cursor-TwoPointRot.png')
