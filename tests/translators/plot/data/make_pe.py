#!/usr/bin/python3
# Writes pe.hpgl: encoded polylines (PE) in both number bases, with pen-up moves, absolute
# points, a pen change, negative and long numbers, and line breaks and blanks inside the data.
# Fractional bits are left out: hp2xx scales by them the wrong way.
import os


def num(v, base=64):
    u = 2 * v if v >= 0 else 2 * -v + 1
    out = []
    while True:
        d, u = u % base, u // base
        if u == 0:
            out.append(d + (191 if base == 64 else 95))
            return bytes(out)
        out.append(d + 63)


def pts(points, base=64):
    return b"".join(num(x, base) + num(y, base) for x, y in points)


plot = b"IN;SP1;"
# A square relative to its absolute, pen-up start, then a zigzag away from it.
plot += b"PE<=" + pts([(1000, 1000)]) + pts([(2000, 0), (0, 2000), (-2000, 0), (0, -2000)])
plot += b"<" + pts([(3000, 0)]) + b"\r\n " + pts([(150, 700), (150, -700), (150, 700)]) + b";"
# After PE the pen stays down: this line goes on from the zigzag's end.
plot += b"PA5000,3000;PU;"
# Base 32, another pen, a long stroke and an absolute point in the middle of a stroke.
plot += b"PE7:" + num(2, 32) + b"<=" + pts([(8000, 1000)], 32) + pts([(40000, 0), (-38000, 2500)], 32)
plot += b"=" + pts([(12000, 200)], 32) + b";PU;"
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "pe.hpgl"), "wb").write(plot)
