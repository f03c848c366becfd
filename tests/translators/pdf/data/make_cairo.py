#!/usr/bin/python3
# Writes cairo_art.pdf: three pages of paths, curves, fills, strokes, transforms and an image.
import math
import sys

import cairo

out = sys.argv[1] if len(sys.argv) > 1 else "cairo_art.pdf"
surface = cairo.PDFSurface(out, 400, 300)
cr = cairo.Context(surface)

# Page 1: filled and stroked shapes under transforms, and an 8x4 RGB image.
cr.set_source_rgb(1, 0, 0)
cr.rectangle(20, 30, 100, 50)
cr.fill()
cr.set_source_rgb(0, 0, 1)
cr.set_line_width(2)
cr.move_to(150, 40)
cr.line_to(250, 60)
cr.curve_to(270, 100, 230, 140, 180, 120)
cr.close_path()
cr.stroke()
cr.save()
cr.translate(300, 200)
cr.rotate(math.radians(30))
cr.scale(1.5, 0.75)
cr.set_source_rgb(0, 0.5, 0)
cr.arc(0, 0, 40, 0, 2 * math.pi)
cr.fill()
cr.restore()
cr.set_source_rgb(0, 0, 0)
cr.move_to(30, 250)
cr.line_to(80, 200)
cr.line_to(130, 260)
cr.stroke()
image = cairo.ImageSurface(cairo.FORMAT_RGB24, 8, 4)
ic = cairo.Context(image)
ic.set_source_rgb(1, 1, 1)
ic.paint()
ic.set_source_rgb(0, 0, 0)
ic.rectangle(0, 0, 4, 2)
ic.fill()
image.flush()
cr.save()
cr.translate(200, 180)
cr.scale(10, 10)
cr.set_source_surface(image, 0, 0)
cr.get_source().set_filter(cairo.FILTER_NEAREST)
cr.paint()
cr.restore()
cr.show_page()

# Page 2: two subpaths in one fill (a square with a hole), even-odd.
cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
cr.set_source_rgb(0.2, 0.4, 0.6)
cr.rectangle(50, 50, 200, 200)
cr.rectangle(100, 100, 50, 50)
cr.fill()
cr.show_page()

# Page 3: a star stroked in grey under a mirror transform.
cr.save()
cr.translate(200, 150)
cr.scale(-1, 1)
cr.set_source_rgb(0.5, 0.5, 0.5)
for i in range(5):
    a = math.radians(90 + i * 144)
    x, y = 100 * math.cos(a), 100 * math.sin(a)
    if i == 0:
        cr.move_to(x, y)
    else:
        cr.line_to(x, y)
cr.close_path()
cr.stroke()
cr.restore()
cr.show_page()
surface.finish()
