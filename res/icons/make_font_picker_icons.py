#!/usr/bin/env python3
"""Draws the two small icons of the font picker (an SHX stroke font, a section header) as
16 x 16 PNG files and writes the resource file beside the picker."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
QRC = os.path.join(HERE, '..', '..', 'ui', 'widgets', 'FontPickerIcons.qrc')
SIZE = 16


def png(pixels):
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def line(img, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1) * 4
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        if 0 <= x < SIZE and 0 <= y < SIZE:
            img[y][x] = colour


def shx_icon():
    img = canvas()
    blue = (30, 70, 160, 255)
    # A single-stroke "A" and a base line: the look of a plotter font.
    line(img, 2, 13, 7, 2, blue)
    line(img, 7, 2, 12, 13, blue)
    line(img, 4, 9, 10, 9, blue)
    line(img, 1, 14, 14, 14, (120, 120, 120, 255))
    return img


def header_icon():
    img = canvas()
    light = (235, 235, 235, 255)
    for y in (4, 8, 12):
        line(img, 3, y, 12, y, light)
    return img


def main():
    icons = {'shx-16.png': shx_icon(), 'menu-header-16.png': header_icon()}
    for name, img in icons.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(png(img))
    entries = ''.join('    <file alias="res/icons/%s">../../res/icons/%s</file>\n' % (n, n)
                      for n in sorted(icons))
    with open(QRC, 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/">\n' + entries + '  </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
