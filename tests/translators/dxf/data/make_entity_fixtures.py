#!/usr/bin/python3
"""Regenerates ezdxf_splines.dxf, ezdxf_texts.dxf and their expected readings by ezdxf.

ezdxf_splines: closed periodic splines as ezdxf writes them (control points already
wrapped, one knot per point + degree + 1), a closed rational one in an R2000 file,
non-uniform and unclamped knot vectors, and a fit-point spline with end tangents.
ezdxf_texts: TEXT and MTEXT with special character codes, an MTEXT without a reference
width, and a HATCH (which the importer leaves out and reports).

    cd tests/translators/dxf/data && /usr/bin/python3 make_entity_fixtures.py
"""
import json
import os

import ezdxf

from make_fixtures import HERE, expected_for


def write(doc, name):
    doc.saveas(os.path.join(HERE, name))
    expected = expected_for(os.path.join(HERE, name))
    with open(os.path.join(HERE, name.replace(".dxf", ".expected.json")), "w") as f:
        json.dump(expected, f, separators=(",", ":"))
    print(name, len(expected["paths"]), "paths", len(expected["texts"]), "texts")


def texts():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    msp.add_text("%%c10 H7", dxfattribs={"height": 2.5, "insert": (0, 0)})
    msp.add_text("45%%d %%p0.1", dxfattribs={"height": 2.5, "insert": (0, 10)})
    msp.add_text("%%uunder%%u", dxfattribs={"height": 2.5, "insert": (0, 20)})
    msp.add_mtext("Bore %%C5", dxfattribs={"insert": (30, 0), "char_height": 2})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(40, 10), (50, 10), (50, 20)], is_closed=True)
    msp.add_line((0, 30), (20, 30))
    return doc


def splines():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    square = [(0, 0, 0), (20, 0, 0), (20, 20, 0), (0, 20, 0)]
    msp.add_spline().set_closed(square, degree=3)
    msp.add_spline().set_closed_rational([(x + 40, y, z) for x, y, z in square],
                                         weights=[1, 2, 1, 2], degree=3)
    msp.add_spline().set_closed([(x + 80, y, z) for x, y, z in square], degree=2)
    wave = [(0, 40), (10, 55), (20, 35), (30, 50), (40, 40), (50, 52)]
    msp.add_open_spline(wave, degree=3, knots=[0, 0, 0, 0, 1, 3, 7, 7, 7, 7])
    msp.add_rational_spline([(x, y + 30) for x, y in wave], weights=[1, 3, 0.5, 2, 1, 1],
                            degree=3, knots=[0, 0, 0, 0, 0.2, 0.25, 1, 1, 1, 1])
    msp.add_open_spline([(x + 60, y) for x, y in wave], degree=2,
                        knots=[0, 0, 0, 1, 4, 5, 9, 9, 9])
    # Unclamped: the curve starts and ends away from the first and last points.
    spline = msp.add_spline()
    spline.dxf.degree = 3
    spline.control_points = [(x + 60, y + 30, 0) for x, y in wave]
    spline.knots = list(range(10))
    fit = msp.add_spline([(0, 100), (15, 110), (30, 95), (45, 105)])
    fit.dxf.start_tangent = (0, 1, 0)
    fit.dxf.end_tangent = (1, 0, 0)
    return doc


def main():
    write(splines(), "ezdxf_splines.dxf")
    write(texts(), "ezdxf_texts.dxf")


if __name__ == "__main__":
    main()
