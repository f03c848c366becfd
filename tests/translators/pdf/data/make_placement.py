#!/usr/bin/python3
# Writes placement.pdf by hand: forms drawn through their /Matrix (nested, one leaving a q
# open), a page whose media box starts at 100,100 pt, pages turned by /Rotate 90, 180 (taken
# from the page tree) and 270 under a crop box, the last with an image.
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "placement.pdf"
objects = {}


def obj(n, body):
    objects[n] = body if isinstance(body, bytes) else body.encode()


def stream(n, dictionary, data):
    data = data.encode() if isinstance(data, str) else data
    obj(n, ("<< %s /Length %d >>\nstream\n" % (dictionary, len(data))).encode() + data + b"\nendstream")


art = "1 0 0 RG 20 20 m 120 20 l 120 60 l S 0 0 1 rg 30 80 40 30 re f 0 0.6 0 RG 150 150 m 200 150 250 200 250 250 c S\n"
obj(1, "<< /Type /Catalog /Pages 2 0 R >>")
obj(2, "<< /Type /Pages /Kids [10 0 R 20 0 R 30 0 R 3 0 R] /Count 5 >>")
# A page-tree node that turns its pages half round.
obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [40 0 R 50 0 R] /Count 2 /Rotate 180 /MediaBox [0 0 300 200] >>")

# Page 1: a form at half size moved by 10,20 inside a cm, drawing a nested form of its own.
obj(10, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 11 0 R "
        "/Resources << /XObject << /F1 12 0 R >> >> >>")
stream(11, "", "0 0 0 RG 5 5 m 60 5 l S q 1 0 0 1 20 0 cm /F1 Do Q 1 0 0 RG 5 290 m 60 290 l S\n")
stream(12, "/Type /XObject /Subtype /Form /BBox [0 0 400 400] /Matrix [0.5 0 0 0.5 10 20] "
           "/Resources << /XObject << /F2 13 0 R >> >>",
       "q 0 0 1 RG 0 0 m 200 0 l 200 200 l S /F2 Do q 2 0 0 2 0 0 cm\n0 1 0 RG 10 10 m 20 10 l S\n")
stream(13, "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Matrix [0 1 -1 0 100 0]",
       "1 0 1 RG 0 0 m 50 0 l 50 25 l S\n")

# Page 2: the media box starts at 100,100.
obj(20, "<< /Type /Page /Parent 2 0 R /MediaBox [100 100 400 500] /Contents 21 0 R >>")
stream(21, "", "0 0 0 RG 100 100 m 400 100 l 400 500 l S 1 0 0 rg 150 200 50 50 re f\n")

# Page 3: turned a quarter clockwise, media box off the origin.
obj(30, "<< /Type /Page /Parent 2 0 R /MediaBox [50 0 350 200] /Rotate 90 /Contents 31 0 R >>")
stream(31, "", art)

# Pages 4 and 5 under node 3: half round (inherited), then 270 with a crop box and an image.
obj(40, "<< /Type /Page /Parent 3 0 R /Contents 41 0 R >>")
stream(41, "", art)
obj(50, "<< /Type /Page /Parent 3 0 R /Rotate -90 /CropBox [10 20 290 180] /Contents 51 0 R "
        "/Resources << /XObject << /Im 52 0 R >> >> >>")
stream(51, "", art + "q 40 0 0 20 200 30 cm /Im Do Q\n")
stream(52, "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8", bytes([0, 255, 255, 0]))

data = b"%PDF-1.4\n"
offsets = {}
for n in sorted(objects):
    offsets[n] = len(data)
    data += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
xref = len(data)
top = max(objects) + 1
data += b"xref\n0 %d\n0000000000 65535 f \n" % top
for n in range(1, top):
    data += (b"%010d 00000 n \n" % offsets[n]) if n in offsets else b"0000000000 65535 f \n"
data += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (top, xref)
open(out, "wb").write(data)
