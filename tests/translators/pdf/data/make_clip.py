#!/usr/bin/python3
# Writes clip_paths.pdf: shapes under clip paths (a rectangle, a circle, two nested
# rectangles), drawn in millimetres on a 100 mm page.
import math
import sys

import cairo

out = sys.argv[1] if len(sys.argv) > 1 else "clip_paths.pdf"
mm = 72 / 25.4
surface = cairo.PDFSurface(out, 100 * mm, 100 * mm)
cr = cairo.Context(surface)
cr.scale(mm, mm)
cr.set_line_width(0.2)

# The left half clips a filled square and a stroked line crossing its edge.
cr.save()
cr.rectangle(0, 0, 50, 100)
cr.clip()
cr.set_source_rgb(1, 0, 0)
cr.rectangle(40, 10, 20, 20)
cr.fill()
cr.set_source_rgb(0, 0, 1)
cr.move_to(30, 50)
cr.line_to(70, 50)
cr.stroke()
cr.restore()

# After the restore nothing clips.
cr.set_source_rgb(0, 1, 0)
cr.rectangle(60, 10, 10, 10)
cr.stroke()

# A circle clips a square to itself.
cr.save()
cr.arc(80, 80, 10, 0, 2 * math.pi)
cr.clip()
cr.set_source_rgb(1, 0, 1)
cr.rectangle(60, 60, 40, 40)
cr.fill()
cr.restore()

# Two clips in a row: the shape keeps what lies inside both.
cr.save()
cr.rectangle(0, 60, 30, 40)
cr.clip()
cr.rectangle(10, 0, 40, 100)
cr.clip()
cr.set_source_rgb(0, 1, 1)
cr.rectangle(0, 70, 50, 10)
cr.fill()
cr.restore()

surface.finish()
