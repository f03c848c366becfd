#!/usr/bin/python3
# Turns `mutool trace` output into the expected geometry: one subpath per "path" line in
# design millimetres (PDF points times 25.4/72, y up from the page's bottom edge). The page's
# height is the second argument, or without it the height of the page as mutool shows it
# (turned and cropped).
import re
import sys
import xml.etree.ElementTree as ET

S = 25.4 / 72
trace = sys.argv[1]
text = open(trace).read()
# mutool writes the trace of every page as sibling elements: wrap them in one root.
root = ET.fromstring("<all>" + re.sub(r"<\?xml[^>]*\?>", "", text) + "</all>")
if len(sys.argv) > 2:
    page_height = float(sys.argv[2])
else:
    box = [float(v) for v in root.find(".//page").get("mediabox").split()]
    page_height = box[3] - box[1]


def mapper(transform):
    a, b, c, d, e, f = (float(v) for v in transform.split())

    def m(x, y):
        px, py = a * x + c * y + e, b * x + d * y + f
        return px * S, (page_height - py) * S
    return m


out = []
for el in root.iter():
    if el.tag in ("fill_path", "stroke_path"):
        m = mapper(el.get("transform"))
        colour = [float(v) for v in el.get("color", "0").split()]
        if len(colour) == 1:
            colour = colour * 3
        rgb = " ".join(str(round(255 * v)) for v in colour)
        for seg in el:
            if seg.tag == "moveto":
                out.append("path %s %s" % (el.tag, rgb))
                out.append("M %.4f %.4f" % m(float(seg.get("x")), float(seg.get("y"))))
            elif seg.tag == "lineto":
                out.append("L %.4f %.4f" % m(float(seg.get("x")), float(seg.get("y"))))
            elif seg.tag == "curveto":
                pts = []
                for k in ("1", "2", "3"):
                    pts += m(float(seg.get("x" + k)), float(seg.get("y" + k)))
                out.append("C " + " ".join("%.4f" % v for v in pts))
            elif seg.tag == "closepath":
                out.append("Z")
    elif el.tag == "fill_image":
        m = mapper(el.get("transform"))
        corners = [m(0, 0), m(1, 0), m(1, 1), m(0, 1)]
        out.append("image %s %s" % (el.get("width"), el.get("height")))
        out.append("Q " + " ".join("%.4f %.4f" % p for p in corners))
print("\n".join(out))
