#!/bin/sh
# Regenerates the HPGL fixture with Inkscape's HPGL output (default settings: 1016 dpi,
# 0.25 mm tool offset, drawing moved to the origin).
set -e
here=$(cd "$(dirname "$0")" && pwd)
inkscape "$here/inkscape_shapes.svg" -o "$here/inkscape_shapes.hpgl"
