#!/usr/bin/python3
"""Regenerates the DXF fixtures and their expected geometry.

Drawings are written by ezdxf (python3-ezdxf) and by Inkscape's DXF output extensions; the
expected results are ezdxf's own reading of each file, flattened, in millimetres after the
importer's rules: $INSUNITS scales (auto-detect on, DXFUnits 0), a valid $EXTMIN is the
origin, DIMENSION draws nothing, INSERT places every cell of its array, entities on
a layer whose colour is negative are hidden.

    cd tests/translators/dxf/data && /usr/bin/python3 make_fixtures.py

Needs python3-ezdxf, and inkscape with python3-cssselect, python3-lxml and python3-numpy for
its extensions (run here as scripts: Inkscape's own export needs a display).
"""
import json
import math
import os
import re
import subprocess

import ezdxf
from ezdxf import colors, path
from ezdxf.math import Matrix44
from ezdxf.render.linetypes import LineTypeRenderer

SKIPPED = set()
HERE = os.path.dirname(os.path.abspath(__file__))
FLAT = 0.001
UNITS = {1: 25.4, 2: 304.8, 4: 1.0, 5: 10.0, 6: 1000.0, 7: 1e6}
INKSCAPE_EXT = "/usr/share/inkscape/extensions"


def add_common(doc, msp):
    """Entities every version writes (R12 included)."""
    doc.layers.add("RED", color=1)
    doc.layers.add("BLUE", color=5)
    hidden = doc.layers.add("HIDDEN", color=3)
    hidden.off()
    doc.linetypes.add("KXDASH", pattern=[2.0, 1.0, -1.0], description="dash")
    msp.add_line((0, 0), (40, 0), dxfattribs={"layer": "RED"})
    msp.add_line((0, 5), (10, 5), dxfattribs={"linetype": "KXDASH"})
    msp.add_line((0, 8), (10.5, 8), dxfattribs={"linetype": "kxdash", "ltscale": 2.0})
    msp.add_circle((20, 20), 8, dxfattribs={"color": 3})
    msp.add_circle((60, 60), 3, dxfattribs={"layer": "HIDDEN"})
    msp.add_arc((50, 10), 6, 350, 10, dxfattribs={"layer": "BLUE"})
    msp.add_arc((50, 30), 5, 30, 240, dxfattribs={"color": 7})
    msp.add_arc((5, 60), 4, 10, 80, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_polyline2d([(0, 40, 0.5), (10, 40, 0), (10, 50, -1), (0, 50, 0)],
                       format="xyb", close=True, dxfattribs={"color": 30})
    msp.add_polyline2d([(20, 40), (30, 42), (35, 50)], dxfattribs={"color": 140})
    pf = msp.add_polyface()
    pf.append_face([(70, 0, 0), (80, 0, 0), (80, 10, 0), (70, 10, 0)])
    pf.append_face([(80, 0, 0), (90, 0, 0), (85, 8, 0)])
    pf.optimize()
    # Blocks: INNER inside OUTER, OUTER placed rotated and scaled, and as an array.
    inner = doc.blocks.new("INNER", base_point=(1, 1))
    inner.add_circle((1, 1), 2, dxfattribs={"color": 1})
    inner.add_line((1, 1), (4, 1), dxfattribs={"color": 5})
    outer = doc.blocks.new("OUTER")
    outer.add_line((0, 0), (6, 0), dxfattribs={"color": 2})
    outer.add_blockref("INNER", (3, 3))
    outer.add_blockref("INNER", (8, 3), dxfattribs={"rotation": 90})
    msp.add_blockref("OUTER", (100, 10))
    msp.add_blockref("OUTER", (100, 40), dxfattribs={"rotation": 30, "xscale": 1.5,
                                                        "yscale": 1.5})
    # Unequal scales on one level only: ezdxf's reading of a rotated block nested in an
    # unequally scaled one is not exact.
    msp.add_blockref("INNER", (160, 30), dxfattribs={"rotation": 20, "xscale": 2,
                                                        "yscale": 1})
    msp.add_blockref("OUTER", (140, 10), dxfattribs={"xscale": -1})
    grid = msp.add_blockref("INNER", (130, 60))
    grid.grid(size=(2, 3), spacing=(10, 10))
    msp.add_text("Hello DXF", dxfattribs={"height": 2.5, "insert": (0, 70)})
    dim = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(40, 0))
    dim.render()


def add_modern(doc, msp):
    """Entities of R2000 and later."""
    msp.add_ellipse((30, 80), major_axis=(10, 4), ratio=0.5)
    msp.add_ellipse((60, 80), major_axis=(0, 8), ratio=0.4, start_param=0,
                    end_param=math.pi)
    msp.add_ellipse((90, 80), major_axis=(6, 0), ratio=0.5, start_param=0.5,
                    end_param=4.0, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_lwpolyline([(0, 90, 0, 0, 1), (10, 90, 0, 0, 0), (10, 100, 0, 0, -0.4),
                        (0, 100)], format="xyseb", close=True, dxfattribs={"color": 6})
    msp.add_lwpolyline([(20, 90), (30, 95), (20, 100), (20, 90)])
    msp.add_lwpolyline([(40, 90, 1), (50, 90, 0)], format="xyb",
                       dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_open_spline([(0, 110), (10, 125), (20, 105), (30, 120), (40, 110)], degree=3)
    msp.add_open_spline([(50, 110), (55, 120), (65, 120), (70, 110)], degree=2)
    msp.add_rational_spline([(80, 110), (85, 125), (95, 125), (100, 110)],
                            weights=[1, 0.5, 2, 1], degree=3)
    msp.add_mtext(r"{\fArial|b1|i0|c0|p34;Bold} word\P\H2.5;big\\ back",
                  dxfattribs={"insert": (0, 140), "char_height": 3, "width": 50,
                              "attachment_point": 1})
    msp.add_mtext(r"Centred", dxfattribs={"insert": (60, 140), "char_height": 2,
                                          "width": 20, "attachment_point": 5})
    tag = doc.blocks.new("TAGGED")
    tag.add_circle((0, 0), 2)
    tag.add_attdef("NAME", (0, -4), dxfattribs={"height": 1.5})
    ref = msp.add_blockref("TAGGED", (120, 110))
    ref.add_attrib("NAME", "Part 7", (120, 106), dxfattribs={"height": 1.5})


def header_units(doc):
    try:
        code = int(doc.header.get("$INSUNITS", 0))
    except (TypeError, ValueError):
        code = 0
    return UNITS.get(code, 1.0)


def header_origin(doc):
    lo = doc.header.get("$EXTMIN", None)
    hi = doc.header.get("$EXTMAX", None)
    if lo is None or hi is None:
        return 0.0, 0.0
    if lo[0] > hi[0] or lo[1] > hi[1] or hi[0] - lo[0] > 1e8 or hi[1] - lo[1] > 1e8:
        return 0.0, 0.0
    return float(lo[0]), float(lo[1])


def rgb_of(doc, entity):
    index = entity.dxf.get("color", 256)
    if index == 256:
        name = entity.dxf.get("layer", "0")
        if not doc.layers.has_entry(name):
            return None  # an unknown layer keeps the colour of the entity before
        layer = doc.layers.get(name)
        if layer.rgb is not None:
            return list(layer.rgb)
        index = abs(layer.color)
    if index == 7 or index <= 0:
        return [0, 0, 0]
    return list(colors.aci2rgb(index))


def hidden(doc, entity):
    name = entity.dxf.get("layer", "0")
    return doc.layers.has_entry(name) and doc.layers.get(name).is_off()


def dashes(doc, entity):
    """The LINE's dash pieces, or None for a solid line."""
    name = entity.dxf.get("linetype", "BYLAYER")
    if name.upper() in ("BYLAYER", "BYBLOCK", "CONTINUOUS"):
        return None
    ltype = doc.linetypes.get(name)
    if ltype is None:
        return None
    elements = [t.value for t in ltype.pattern_tags.tags if t.code == 49]
    if not any(e > 0.01 for e in elements):
        return None
    scale = entity.dxf.get("ltscale", 1.0)
    lengths = [abs(e) * scale for e in elements]
    if elements[0] < 0:
        lengths = [0.0] + lengths
    renderer = LineTypeRenderer(lengths)
    return [[tuple(s) for s in seg] for seg in renderer.line_segment(entity.dxf.start,
                                                                       entity.dxf.end)]


def expand(doc, entity, matrix, out_paths, out_texts):
    kind = entity.dxftype()
    if kind == "DIMENSION":
        return
    if kind == "INSERT":
        # Every cell of an array; the ATTRIBs that follow the INSERT are placed once.
        cells = entity.multi_insert() if entity.mcount > 1 else [entity]
        for cell in cells:
            for child in cell.virtual_entities():
                expand(doc, child, matrix, out_paths, out_texts)
        for attrib in entity.attribs:
            expand(doc, attrib, matrix, out_paths, out_texts)
        return
    if hidden(doc, entity):
        return
    if kind in ("TEXT", "ATTRIB"):
        out_texts.append(entity.plain_text())
        return
    if kind == "HATCH":
        SKIPPED.add(kind)  # the importer leaves hatches out
        return
    if kind == "MTEXT":
        # The full parser: the fast one drops what follows a "\~" or a stacked fraction.
        out_texts.append(entity.plain_text(fast=False))
        return
    colour = rgb_of(doc, entity)
    if kind == "LINE":
        pieces = dashes(doc, entity)
        if pieces is not None:
            for a, b in pieces:
                out_paths.append({"rgb": colour, "points": [a[:2], b[:2]]})
            return
    if kind == "POLYLINE" and entity.is_poly_face_mesh:
        for face in entity.faces():
            corners = [(v.dxf.location.x, v.dxf.location.y) for v in face[:-1]]
            for i, a in enumerate(corners):
                out_paths.append({"rgb": colour, "points": [a, corners[(i + 1) % len(corners)]]})
        return
    if kind in ("CIRCLE", "ARC", "ELLIPSE", "SPLINE"):
        # The curve's own flattening: ezdxf's paths approximate these by cubics.
        if kind == "SPLINE":
            points = list(entity.construction_tool().flattening(FLAT))
        else:
            points = list(entity.flattening(FLAT))
        out_paths.append({"rgb": colour, "points": [(v.x, v.y) for v in points]})
        return
    try:
        p = path.make_path(entity)
    except TypeError:
        SKIPPED.add(kind)
        return
    for sub in p.sub_paths():
        points = [(v.x, v.y) for v in sub.flattening(FLAT)]
        if len(points) >= 2:
            out_paths.append({"rgb": colour, "points": points})


def expected_for(filename):
    global FLAT
    doc = ezdxf.readfile(filename)
    scale = header_units(doc)
    FLAT = 0.001 / scale  # in drawing units
    ox, oy = header_origin(doc)
    paths, texts = [], []
    for entity in doc.modelspace():
        expand(doc, entity, None, paths, texts)
    for p in paths:
        p["points"] = [[round(scale * (x - ox), 4), round(scale * (y - oy), 4)]
                       for x, y in p["points"]]
    return {"unitScale": scale, "origin": [ox, oy], "paths": paths, "texts": texts}


def make_ezdxf_files():
    made = []
    for version, units, extents in (("R12", None, None), ("R2000", 4, ((10, 20), (210, 170))),
                                    ("R2010", 1, None), ("R2018", 0, ((5, -30), (3, 80)))):
        doc = ezdxf.new(version)
        msp = doc.modelspace()
        add_common(doc, msp)
        if version != "R12":
            add_modern(doc, msp)
        if units == 1:
            # Inches: the drawing is made smaller so that its arcs stay as small as the
            # others' (a cubic arc's own error grows with its radius).
            for entity in msp:
                entity.transform(Matrix44.scale(1 / 20))
        if units is not None:
            doc.header["$INSUNITS"] = units
        elif "$INSUNITS" in doc.header:
            del doc.header["$INSUNITS"]
        name = "ezdxf_%s.dxf" % version.lower()
        doc.saveas(os.path.join(HERE, name))
        if extents is not None:
            # ezdxf writes its own extents on saving: the chosen ones go in afterwards.
            with open(os.path.join(HERE, name)) as f:
                text = f.read()
            for var, (x, y) in (("$EXTMIN", extents[0]), ("$EXTMAX", extents[1])):
                text = re.sub(r"(\$%s\n 10\n)[^\n]*(\n 20\n)[^\n]*" % re.escape(var[1:]),
                              r"\g<1>%g\g<2>%g" % (x, y), text, count=1)
            with open(os.path.join(HERE, name), "w") as f:
                f.write(text)
        made.append(name)
    return made


def make_inkscape_files():
    made = []
    svg = os.path.join(HERE, "inkscape_source.svg")
    for name, script, args in (("inkscape_r14.dxf", "dxf_outlines.py", ["--units=mm"]),
                               ("inkscape_r14_poly.dxf", "dxf_outlines.py",
                                ["--units=mm", "--POLY=true"]),
                               ("inkscape_r12.dxf", "dxf12_outlines.py", [])):
        out = subprocess.run(["/usr/bin/python3", script] + args + [svg], cwd=INKSCAPE_EXT,
                             check=True, capture_output=True).stdout
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(out)
        made.append(name)
    return made


def main():
    files = make_ezdxf_files() + make_inkscape_files()
    for name in files:
        expected = expected_for(os.path.join(HERE, name))
        with open(os.path.join(HERE, name.replace(".dxf", ".expected.json")), "w") as f:
            json.dump(expected, f, separators=(",", ":"))
        print(name, len(expected["paths"]), "paths", len(expected["texts"]), "texts")
    print("not drawn:", sorted(SKIPPED))


if __name__ == "__main__":
    main()
