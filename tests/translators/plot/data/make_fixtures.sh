#!/bin/sh
# Regenerates the HPGL fixtures: Inkscape's HPGL output (default settings: 1016 dpi, 0.25 mm
# tool offset, drawing moved to the origin), and hp2xx's reading of the hand-written
# handwritten.hpgl (relative plotting, commands without ";", a circle, arcs with the pen up
# and down), written back as absolute HPGL fitted to hp2xx's own frame.
set -e
here=$(cd "$(dirname "$0")" && pwd)
inkscape "$here/inkscape_shapes.svg" -o "$here/inkscape_shapes.hpgl"
hp2xx -q -m hpgl -f "$here/handwritten.hp2xx.hpgl" "$here/handwritten.hpgl"
# hp2xx's reading of scaled.hpgl (IP and SC in each form) in true size, in plotter units.
hp2xx -q -t -m hpgl -x 0 -X 40000 -y 0 -Y 40000 -f "$here/scaled.hp2xx.hpgl" "$here/scaled.hpgl"
# Encoded polylines (PE), written by make_pe.py, and hp2xx's reading of them in true size.
/usr/bin/python3 "$here/make_pe.py"
hp2xx -q -t -m hpgl -x 0 -X 80000 -y 0 -Y 80000 -f "$here/pe.hp2xx.hpgl" "$here/pe.hpgl"
