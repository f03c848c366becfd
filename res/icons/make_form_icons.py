#!/usr/bin/env python3
"""Draws the main window's action and button icons not yet taken from the theme
(copy_theme_icons.py): a tinted tile with a pattern of its own
per file name, so that every icon looks different; a checked-state twin ("-C", "-c")
carries a frame. Writes the PNG and SVG files under res/ and the resource file beside
the main form."""
import hashlib
import os
import struct
import zlib

from copy_theme_icons import DRAWN, ICONS as THEME_ICONS

NAMES = [
    'icons/CircularArray.svg',
    'icons/Print.png',
    'icons/ProfileManager.svg',
    'icons/QuarnelLaser-Icon.png',
    'icons/TaperWarp-Icon.png',
    'icons/Window-New.svg',
    'icons/add-file-128.svg',
    'icons/align-bottom-128.svg',
    'icons/align-center-128.svg',
    'icons/align-h-center-128.svg',
    'icons/align-horizontal.svg',
    'icons/align-left-128.svg',
    'icons/align-right-128.svg',
    'icons/align-top-128.svg',
    'icons/align-vertical.svg',
    'icons/arrow-141-up-128.svg',
    'icons/arrow-203-down-128.svg',
    'icons/arrow-24-right-128.svg',
    'icons/arrow-88-left-128.svg',
    'icons/arrow-up-6-128.svg',
    'icons/ban-128.svg',
    'icons/bidirectional.svg',
    'icons/blank.png',
    'icons/bool-difference.svg',
    'icons/bool-intersection.svg',
    'icons/bool-union.svg',
    'icons/boolean.svg',
    'icons/camera-4-128.svg',
    'icons/ccw-2-128.svg',
    'icons/cenetered-128.svg',
    'icons/cenetered-menu.svg',
    'icons/center-both-icon-128.svg',
    'icons/circle-dashed-6-256.svg',
    'icons/circle-outline-128.svg',
    'icons/circle-outline-C-128.svg',
    'icons/close-window-128.svg',
    'icons/cnc-machine-128.svg',
    'icons/conference-128.svg',
    'icons/conveyor.svg',
    'icons/copy-128.svg',
    'icons/cornerfillet.svg',
    'icons/cursor-128.svg',
    'icons/cursor-move_323814_256.svg',
    'icons/cut-128.png',
    'icons/cw-2-128.png',
    'icons/cylinder-project.png',
    'icons/delete-128.png',
    'icons/desktop-2-128.png',
    'icons/distribute-h-center-128.png',
    'icons/distribute-h-spaced-128.png',
    'icons/distribute-horizontal.png',
    'icons/distribute-v-center-128.png',
    'icons/distribute-v-spaced-128.png',
    'icons/distribute-vertical.png',
    'icons/dock-down-128.png',
    'icons/dock-left-128.png',
    'icons/dock-right-128.png',
    'icons/dock-up-128.png',
    'icons/edit-2-128.png',
    'icons/edit-C-128.png',
    'icons/export-icon.png',
    'icons/filetype-hotkeys-256.png',
    'icons/flip-horizontal-128.png',
    'icons/flip-vertical-128.png',
    'icons/focus.png',
    'icons/frame-all-128.png',
    'icons/grid-three-up-128.png',
    'icons/hand-3-128.png',
    'icons/hashtag.png',
    'icons/help-128.png',
    'icons/hexagon-128.png',
    'icons/hexagon-C-128.png',
    'icons/home-3-128.png',
    'icons/hulmlaser_icon.png',
    'icons/import-icon.png',
    'icons/kerfxpert-square-256.png',
    'icons/laserpos-128.png',
    'icons/letter-a-128.png',
    'icons/letter-a-C-128.png',
    'icons/lower-left-128.png',
    'icons/lower-right-128.png',
    'icons/mid-bottom.png',
    'icons/mid-left.png',
    'icons/mid-right.png',
    'icons/mid-top.png',
    'icons/mirror-along-line.png',
    'icons/notes-icon.png',
    'icons/offset-C.png',
    'icons/offset.png',
    'icons/open-folder-128.png',
    'icons/padlock-3-128.png',
    'icons/padlock-4-128.png',
    'icons/paste-icon.png',
    'icons/pause-128.png',
    'icons/picture-size-height_128.png',
    'icons/picture-size-width_128.png',
    'icons/pin-5-128.png',
    'icons/pin-C-128.png',
    'icons/play-128.png',
    'icons/pnc-target-1.png',
    'icons/pnc-target-2.png',
    'icons/pnc-target-c1.png',
    'icons/pnc-target-c2.png',
    'icons/polygon-128.png',
    'icons/polygon-C-128.png',
    'icons/print_and_cut.png',
    'icons/qrcode.png',
    'icons/redo-5-128.png',
    'icons/rotate-rotary.png',
    'icons/ruler-120.png',
    'icons/save-128.png',
    'icons/save-as-128.png',
    'icons/settings-24-128.png',
    'icons/settings-5-256.png',
    'icons/square-dashed-rounded-128.png',
    'icons/square-outline-128.png',
    'icons/square-outline-C-128.png',
    'icons/startpoint-128.png',
    'icons/stop-128.png',
    'icons/switch-off-128-disabled.png',
    'icons/switch-off-128-r.png',
    'icons/switch-on-128-disabled.png',
    'icons/switch-on-128-g.png',
    'icons/tabs-128.png',
    'icons/tabs-C-128.png',
    'icons/undo-5-128.png',
    'icons/upper-left-128.png',
    'icons/upper-right-128.png',
    'icons/user-4-128.png',
    'icons/weld-128.png',
    'icons/wireless-128.png',
    'icons/zoom-in-2-128.png',
    'icons/zoom-out-2-128.png',
    'icons/zoom-page-128.png',
    'vantorex/FenwoldBulb.png',
    'vantorex/calibration.png',
    'vantorex/lensClean.png',
]

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.dirname(HERE)
QRC = os.path.join(RES, '..', 'ui', 'mainwindow', 'MainFormIcons.qrc')
SIZE = 32


def png(path, pixels):
    raw = b''.join(b'\x00' + bytes(sum(row, ())) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)

    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(data)


def look(name):
    base = os.path.basename(name)
    checked = '-C' in base or '-c1' in base or '-c2' in base
    digest = hashlib.sha1(name.encode()).digest()
    colour = (64 + digest[0] % 160, 64 + digest[1] % 160, 64 + digest[2] % 160)
    bits = int.from_bytes(digest[3:5], 'big')
    return colour, bits, checked


def cells(bits):
    for i in range(16):
        if bits >> i & 1:
            yield 4 + (i % 4) * 6, 4 + (i // 4) * 6


def draw_png(path, name):
    colour, bits, checked = look(name)
    tile = colour + (255,)
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            pixels[y][x] = tile
    for cx, cy in cells(bits):
        for y in range(cy, cy + 5):
            for x in range(cx, cx + 5):
                pixels[y][x] = (255, 255, 255, 255)
    if checked:
        for i in range(SIZE):
            for j in (0, 1, SIZE - 2, SIZE - 1):
                pixels[i][j] = pixels[j][i] = (0, 0, 0, 255)
    png(path, pixels)


def draw_switch(path, name):
    """An on/off switch: a pill with its knob right (on, green) or left (off, red); grey
    when disabled."""
    on = 'switch-on' in name
    if 'disabled' in name:
        body = (150, 150, 150, 255) if on else (190, 190, 190, 255)
    else:
        body = (40, 160, 60, 255) if on else (200, 60, 50, 255)
    pixels = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]
    top, bottom, r = 8, 24, 8
    for y in range(top, bottom):
        for x in range(SIZE):
            cx = min(max(x, r), SIZE - 1 - r)
            if (x - cx) ** 2 + (y - (top + r)) ** 2 <= r * r:
                pixels[y][x] = body
    knob_x = SIZE - 1 - r if on else r
    for y in range(top, bottom):
        for x in range(SIZE):
            if (x - knob_x) ** 2 + (y - (top + r)) ** 2 <= (r - 2) ** 2:
                pixels[y][x] = (255, 255, 255, 255)
    png(path, pixels)


def draw_svg(path, name):
    colour, bits, checked = look(name)
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (SIZE, SIZE, SIZE, SIZE),
             '<rect x="2" y="2" width="28" height="28" fill="#%02x%02x%02x"/>' % colour]
    parts += ['<rect x="%d" y="%d" width="5" height="5" fill="#ffffff"/>' % c for c in cells(bits)]
    if checked:
        parts.append('<rect x="1" y="1" width="30" height="30" fill="none" stroke="#000000" stroke-width="2"/>')
    parts.append('</svg>')
    with open(path, 'w') as f:
        f.write('\n'.join(parts) + '\n')


def main():
    entries = []
    for name in NAMES:
        path = os.path.join(RES, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        entries.append('    <file alias="res/%s">../../res/%s</file>' % (name, name))
        if name.startswith('icons/') and (os.path.basename(name) in THEME_ICONS
                                         or os.path.splitext(os.path.basename(name))[0] in DRAWN):
            continue
        if os.path.basename(name).startswith('switch-'):
            draw_switch(path, name)
        else:
            (draw_svg if name.endswith('.svg') else draw_png)(path, name)
    with open(QRC, 'w') as f:
        f.write('<RCC>\n  <qresource prefix="/">\n' + '\n'.join(entries) + '\n  </qresource>\n</RCC>\n')


if __name__ == '__main__':
    main()
