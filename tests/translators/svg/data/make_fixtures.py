#!/usr/bin/python3
"""Makes the SVG import fixtures with programs that are not ours, and their expected
geometry with an independent reader.

Needs Debian's inkscape, python3-cairo, python3-matplotlib, python3-svgelements and
librsvg2-bin:
    apt-get install inkscape python3-cairo python3-matplotlib python3-svgelements librsvg2-bin
Run it in this folder: ./make_fixtures.py (./make_fixtures.py --rules remakes only the
expected geometry of the hand-written files, with svgelements alone)

Expected results follow the importer's unit rules: user units mapped by the root's viewport
at 96 px per inch, then millimetres with y pointing up (y negated). For every visible shape
subpath they list points along it (segment ends and samples between), for text the anchor
of each run, for images the corners of the picture.
"""
import io
import json
import math
import os
import subprocess
import sys

if sys.argv[1:] != ["--rules"]:
    import cairo
    import matplotlib
    matplotlib.use("svg")
    import matplotlib.pyplot as plt
from svgelements import (SVG, Arc, Close, CubicBezier, Image, Line, Move, Path,
                         QuadraticBezier, Shape, SVGImage, Text)

HERE = os.path.dirname(os.path.abspath(__file__))
MM_PER_PX = 25.4 / 96.0


def mm(p):
    return [round(p[0] * MM_PER_PX, 5), round(-p[1] * MM_PER_PX, 5)]


def draw_cairo(ctx, with_text):
    ctx.set_line_width(1)
    ctx.set_source_rgb(1, 0, 0)
    ctx.move_to(10, 10)
    ctx.line_to(60, 10)
    ctx.rel_line_to(0, 30)
    ctx.close_path()
    ctx.stroke()
    ctx.set_source_rgb(0, 0, 1)
    ctx.move_to(80, 20)
    ctx.curve_to(90, 0, 110, 40, 120, 20)
    ctx.rel_curve_to(10, -10, 20, 10, 30, 0)
    ctx.stroke()
    ctx.set_source_rgb(0, 0.6, 0)
    ctx.arc(40, 80, 20, 0, 1.5 * math.pi)
    ctx.stroke()
    ctx.new_sub_path()
    ctx.arc_negative(110, 80, 15, 0, 0.75 * math.pi)
    ctx.stroke()
    ctx.set_source_rgb(1, 0.5, 0)
    ctx.rectangle(150, 60, 30, 40)
    ctx.fill()
    ctx.save()
    ctx.translate(200, 30)
    ctx.rotate(0.4)
    ctx.scale(1.5, 0.7)
    ctx.set_source_rgb(0.6, 0, 0.6)
    ctx.rectangle(0, 0, 20, 20)
    ctx.stroke()
    ctx.restore()
    if with_text:
        ctx.set_source_rgb(0, 0, 0)
        ctx.select_font_face("DejaVu Sans")
        ctx.set_font_size(12)
        ctx.move_to(10, 130)
        ctx.show_text("Kx")
        # A small picture, scaled and placed.
        img = cairo.ImageSurface(cairo.FORMAT_RGB24, 8, 4)
        ictx = cairo.Context(img)
        ictx.set_source_rgb(1, 1, 1)
        ictx.paint()
        ictx.set_source_rgb(0, 0, 0)
        ictx.rectangle(0, 0, 4, 2)
        ictx.fill()
        img.flush()
        ctx.save()
        ctx.translate(150, 110)
        ctx.scale(5, 5)
        ctx.set_source_surface(img, 0, 0)
        ctx.paint()
        ctx.restore()


def make_cairo():
    surface = cairo.SVGSurface(os.path.join(HERE, "cairo_shapes.svg"), 260, 150)
    draw_cairo(cairo.Context(surface), True)
    surface.finish()
    pdf = os.path.join(HERE, "cairo_drawing.pdf")
    surface = cairo.PDFSurface(pdf, 260, 150)
    draw_cairo(cairo.Context(surface), False)
    surface.finish()
    return pdf


def make_matplotlib():
    plt.rcParams["svg.hashsalt"] = "kx-fixture"
    # Text as text elements: svgelements places glyph paths that matplotlib defines inside
    # transformed groups at the wrong size, so they would be no reference.
    plt.rcParams["svg.fonttype"] = "none"
    fig = plt.figure(figsize=(2.4, 1.6))
    ax = fig.add_axes([0.15, 0.2, 0.8, 0.7])
    ax.plot([0, 1, 2, 3], [1, 3, 2, 2.5], "o-", color="#1f77b4", markersize=4)
    ax.bar([0.5, 2.5], [1, 2], width=0.4, color="#d62728")
    ax.set_xticks([0, 3])
    ax.set_yticks([])
    ax.set_title("Ab", fontsize=8)
    fig.savefig(os.path.join(HERE, "matplotlib_plot.svg"), metadata={"Date": None})


def inkscape(args):
    subprocess.run(["inkscape"] + args, check=True, cwd=HERE,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_inkscape(pdf):
    inkscape(["source_shapes.svg", "--export-plain-svg", "-o", "inkscape_plain.svg"])
    inkscape(["source_shapes.svg", "--actions=select-all:all;object-to-path;"
              "export-filename:inkscape_paths.svg;export-do"])
    inkscape([os.path.basename(pdf), "-o", "inkscape_from_pdf.svg"])
    os.remove(pdf)


def visible(e):
    stroke = e.stroke if e.stroke is not None else None
    fill = e.fill if e.fill is not None else None
    return (stroke is not None and stroke.value is not None) or \
           (fill is not None and fill.value is not None)


def sample(seg, n):
    return [mm(seg.point(i / n)) for i in range(1, n + 1)]


def subpaths_of(shape):
    out = []
    for sub in abs(Path(shape)).as_subpaths():
        pts = []
        length = 0.0
        for seg in sub:
            if isinstance(seg, Move):
                pts = [mm(seg.end)]
                continue
            if seg.start is None or seg.end is None:
                continue
            n = 1 if isinstance(seg, (Line, Close)) else 48
            if isinstance(seg, (Line, Close)) and seg.start == seg.end:
                continue
            pts.extend(sample(seg, n))
            length += seg.length()
        if len(pts) >= 2 and length > 1e-6:
            out.append({"points": pts})
    return out


def expected(name, source=None):
    svg = SVG.parse(source or os.path.join(HERE, name), reify=True, ppi=96)
    paths, texts, images = [], [], []
    for e in svg.elements():
        if isinstance(e, Shape):
            if visible(e):
                paths.extend(subpaths_of(e))
        elif isinstance(e, Text):
            if e.text and e.text.strip():
                p = e.transform.point_in_matrix_space((e.x + (e.dx or 0), e.y + (e.dy or 0)))
                texts.append(mm(p))
        elif isinstance(e, SVGImage):
            m = e.transform
            x, y = e.x or 0, e.y or 0
            corners = [m.point_in_matrix_space((x + dx * e.width, y + dy * e.height))
                       for dx in (0, 1) for dy in (0, 1)]
            xs = [c[0] * MM_PER_PX for c in corners]
            ys = [-c[1] * MM_PER_PX for c in corners]
            images.append([round(min(xs), 5), round(min(ys), 5),
                           round(max(xs), 5), round(max(ys), 5)])
    with open(os.path.join(HERE, name[:-4] + ".expected.json"), "w") as f:
        json.dump({"paths": paths, "texts": texts, "images": images}, f, separators=(",", ":"))
        f.write("\n")


# Small files written by hand, each showing one reading rule of the importer.
RULE_FILES = ["units.svg", "nested_viewports.svg", "root_physical_units.svg",
              "root_ratio_meet.svg", "root_ratio_slice.svg", "root_ratio_none.svg",
              "path_smooth_controls.svg", "text_shifts.svg"]


# Files whose geometry svgelements 1.7 misreads (it reflects a quadratic control for S and a
# cubic one for T): read from librsvg's rendering of them, which cairo writes as plain cubics.
RSVG_FILES = ["path_smooth_controls.svg"]


def expected_via_rsvg(name):
    rendered = os.path.join(HERE, name[:-4] + ".rsvg.tmp.svg")
    subprocess.run(["rsvg-convert", "-f", "svg", "-o", rendered, os.path.join(HERE, name)],
                   check=True)
    try:
        expected(name, rendered)
    finally:
        os.remove(rendered)


def rules():
    for name in RULE_FILES:
        if name in RSVG_FILES:
            expected_via_rsvg(name)
        else:
            expected(name)


def main():
    if sys.argv[1:] == ["--rules"]:
        rules()
        return
    pdf = make_cairo()
    make_matplotlib()
    make_inkscape(pdf)
    for name in ["source_shapes.svg", "inkscape_plain.svg", "inkscape_paths.svg",
                 "inkscape_from_pdf.svg", "cairo_shapes.svg", "matplotlib_plot.svg"]:
        expected(name)
    rules()


if __name__ == "__main__":
    main()
