#!/bin/sh
# Regenerates the PDF fixtures and their expected geometry. Needs python3-cairo,
# ghostscript, inkscape and mupdf-tools; the tests themselves need none of them.
set -e
cd "$(dirname "$0")"
/usr/bin/python3 make_cairo.py cairo_art.pdf
ps2pdf -dCompatibilityLevel=1.5 -dPDFSETTINGS=/prepress art.ps ghostscript_art.pdf
inkscape inkscape_art.svg --export-type=pdf --export-filename=inkscape_art.pdf
inkscape inkscape_art.svg --export-type=eps --export-filename=inkscape_art.eps
# PostScript written by another program, turned into PDF by Ghostscript.
ps2pdf -dEPSCrop inkscape_art.eps inkscape_eps_gs.pdf
for f in cairo_art ghostscript_art inkscape_art inkscape_eps_gs; do
  pages=$(mutool info "$f.pdf" | sed -n 's/^Pages: //p')
  for p in $(seq 1 "$pages"); do
    h=$(mutool pages "$f.pdf" "$p" | sed -n 's/.*<MediaBox.*t="\([0-9.]*\)".*/\1/p' | head -1)
    mutool trace "$f.pdf" "$p" > /tmp/trace.xml
    /usr/bin/python3 trace_expected.py /tmp/trace.xml "$h" > "$f.p$p.expected"
  done
done
# Forms, media boxes off the origin and turned pages, written by hand; the page height is
# the one mutool shows, turned and cropped.
/usr/bin/python3 make_placement.py placement.pdf
for p in 1 2 3 4 5; do
  mutool trace placement.pdf "$p" > /tmp/trace.xml
  /usr/bin/python3 trace_expected.py /tmp/trace.xml > "placement.p$p.expected"
done
