#!/usr/bin/env python3
# Reads a DXF file with ezdxf, audits it, and prints the audit's error count, then one line
# per entity: type, layer, colour and its points (polylines: x,y,bulge per vertex).
import sys
import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("errors %d" % len(auditor.errors))
for e in doc.modelspace():
    t = e.dxftype()
    head = "%s %s %d" % (t, e.dxf.layer, e.dxf.color)
    if t == "CIRCLE":
        c = e.dxf.center
        print("%s %.4f,%.4f r=%.4f" % (head, c.x, c.y, e.dxf.radius))
    elif t == "POLYLINE":
        pts = ["%.4f,%.4f,%.4f" % (v.dxf.location.x, v.dxf.location.y, v.dxf.bulge)
               for v in e.vertices]
        print("%s closed=%d %s" % (head, 1 if e.is_closed else 0, " ".join(pts)))
    else:
        print(head)
