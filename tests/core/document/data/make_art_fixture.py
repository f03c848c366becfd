#!/usr/bin/env python3
"""Writes art_fixture.kxart and art_fixture.json with struct and zlib only.

The file is laid out unlike the program's own saves: the data blobs come first, the
thumbnails after them, and the index is not in name order, so a reader (and a save) must
follow the offsets rather than assume one blob follows another. One name repeats another
in a different letter case; the reader keeps the first.
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def document(w, h):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<KerfXpertShapes FormatVersion="1" MirrorX="False" MirrorY="False">\n'
            '    <Shape Type="Rect" CutIndex="0" W="%g" H="%g" Cr="0">\n'
            '        <XForm>1 0 0 1 10 10</XForm>\n'
            '    </Shape>\n'
            '</KerfXpertShapes>\n' % (w, h)).encode("utf-8")


def packed(data):
    # 4-byte big-endian uncompressed length, then a zlib stream at the default level.
    return struct.pack(">I", len(data)) + zlib.compress(data)


def name_units(name):
    raw = name.encode("utf-16-be")
    assert len(raw) <= 104
    return raw + b"\x00" * (104 - len(raw))


entries = [  # index order as written: not sorted
    ("Leaf 10", 40.0, 30.0, (200, 0, 0)),
    ("Big Star", 12.5, 7.25, (0, 160, 0)),
    ("Leaf 2", 5.0, 80.0, (0, 0, 220)),
    ("\u00c9toile \u2605", 3.0, 4.0, (250, 250, 0)),
    ("N" * 52, 1.0, 2.0, (9, 9, 9)),
    ("leaf 2", 99.0, 99.0, (1, 2, 3)),  # same name as "Leaf 2" up to letter case
]

docs = [document(w, h) for _, w, h, _ in entries]
thumbs = [png(2, 2, rgb) for *_, rgb in entries]
blobs = b""
offset = 8
data_at = []
for d in docs:
    data_at.append((offset, len(packed(d))))
    blobs += packed(d)
    offset += len(packed(d))
thumb_at = []
for t in thumbs:
    thumb_at.append((offset, len(t)))
    blobs += t
    offset += len(t)
index = b""
for i, (name, w, h, _) in enumerate(entries):
    index += name_units(name) + struct.pack(">IIII", thumb_at[i][0], thumb_at[i][1], data_at[i][0], data_at[i][1])
    index += struct.pack(">dd", w, h)
assert len(index) == 136 * len(entries)

with open(os.path.join(HERE, "art_fixture.kxart"), "wb") as f:
    f.write(struct.pack(">II", offset, len(entries)) + blobs + index)

expected = [{"name": n, "width": w, "height": h, "document": docs[i].decode("utf-8"),
             "thumbnailCrc": zlib.crc32(thumbs[i]) & 0xFFFFFFFF}
            for i, (n, w, h, _) in enumerate(entries) if n != "leaf 2"]
with open(os.path.join(HERE, "art_fixture.json"), "w", encoding="utf-8") as f:
    json.dump(expected, f, indent=1, ensure_ascii=False)
