#!/usr/bin/env python3
# Reads an SVG file with svgelements and prints, one line per drawn element, its tag, its
# bounding box in millimetres (y down, as the file's user space) and, for paths, the end
# point of every segment.
import sys
import svgelements as se

doc = se.SVG.parse(sys.argv[1], ppi=25.4)  # 1 user unit per mm once the size is in mm
for e in doc.elements():
    if not isinstance(e, se.Shape):
        continue
    tag = type(e).__name__.lower()
    p = se.Path(e)
    p.reify()
    bb = p.bbox()
    if bb is None:
        continue
    line = "%s %.4f %.4f %.4f %.4f" % (tag, bb[0], bb[1], bb[2], bb[3])
    if isinstance(e, se.Path):
        pts = ["%.4f,%.4f" % (s.end.x, s.end.y) for s in p if not isinstance(s, se.Move)]
        line += " | " + " ".join(pts)
    print(line)
