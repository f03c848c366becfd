#!/usr/bin/env python3
"""Draws the preference-profile icons (a head and shoulders on a coloured disc, one colour
per profile), the Add button's plus and the resource file beside the profile manager."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
QRC = os.path.join(HERE, '..', '..', 'ui', 'settings', 'ProfileIcons.qrc')
COLOURS = {
    'profile_logo': '#3a6ea5',
    'profile_0': '#c0392b',
    'profile_1': '#27ae60',
    'profile_2': '#d68910',
    'profile_3': '#8e44ad',
    'profile_4': '#16a085',
    'profile_5': '#5d6d7e',
}
SIZE = 32


def svg(name, colour):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            '<circle cx="32" cy="32" r="30" fill="%s"/>\n'
            '<circle cx="32" cy="24" r="10" fill="#ffffff"/>\n'
            '<path d="M14 52 C14 38 50 38 50 52 Z" fill="#ffffff"/>\n'
            '</svg>\n' % colour)
    with open(os.path.join(HERE, name + '.svg'), 'w') as f:
        f.write(text)


def plus_png(path):
    rows = []
    for y in range(SIZE):
        row = b'\x00'
        for x in range(SIZE):
            inside = 2 <= x < SIZE - 2 and 2 <= y < SIZE - 2
            bar = (13 <= x < 19 and 6 <= y < 26) or (13 <= y < 19 and 6 <= x < 26)
            row += bytes((255, 255, 255, 255) if bar else (46, 139, 87, 255) if inside else (0, 0, 0, 0))
        rows.append(row)

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(data)


def main():
    names = []
    for name, colour in COLOURS.items():
        svg(name, colour)
        names.append(name + '.svg')
    plus_png(os.path.join(HERE, 'plus-5-128.png'))
    names.append('plus-5-128.png')
    entries = ['    <file alias="res/icons/%s">../../res/icons/%s</file>' % (n, n) for n in sorted(names)]
    with open(QRC, 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/">\n' + '\n'.join(entries) + '\n  </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
