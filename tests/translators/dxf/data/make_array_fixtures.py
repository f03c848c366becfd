#!/usr/bin/python3
"""Regenerates ezdxf_arrays.dxf and its expected reading by ezdxf.

INSERTs with rows and columns (MINSERT): rotated and scaled, mirrored, and one inside a
block that is placed turned; an MTEXT with a non-breaking space, a stacked fraction and
switches that have no value. The expected geometry is ezdxf's own expansion of every cell
(multi_insert, virtual_entities); the texts are ezdxf's full reading of the MTEXT codes.

    cd tests/translators/dxf/data && /usr/bin/python3 make_array_fixtures.py
"""
import json
import os

import ezdxf

from make_fixtures import HERE, expected_for


def arrays():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    cell = doc.blocks.new("CELL", base_point=(1, 0))
    cell.add_line((0, 0), (4, 0), dxfattribs={"color": 1})
    cell.add_circle((2, 2), 1, dxfattribs={"color": 5})
    grid = msp.add_blockref("CELL", (10, 10), dxfattribs={"rotation": 30, "xscale": 1.5,
                                                          "yscale": 1.5})
    grid.grid(size=(2, 3), spacing=(6, 8))
    mirrored = msp.add_blockref("CELL", (100, 0), dxfattribs={"xscale": -1})
    mirrored.grid(size=(2, 2), spacing=(5, 7))
    row = doc.blocks.new("ROW")
    inner = row.add_blockref("CELL", (0, 0))
    inner.grid(size=(1, 4), spacing=(1, 10))
    row.add_line((0, -2), (30, -2))
    msp.add_blockref("ROW", (0, 60), dxfattribs={"rotation": 90})
    msp.add_mtext(r"A\~B \S1/2; C \LUnder\l \Q15;x\T2;y",
                  dxfattribs={"insert": (0, 120), "char_height": 2, "width": 50,
                              "attachment_point": 1})
    return doc


def main():
    name = "ezdxf_arrays.dxf"
    arrays().saveas(os.path.join(HERE, name))
    expected = expected_for(os.path.join(HERE, name))
    with open(os.path.join(HERE, name.replace(".dxf", ".expected.json")), "w") as f:
        json.dump(expected, f, separators=(",", ":"))
    print(name, len(expected["paths"]), "paths", expected["texts"])


if __name__ == "__main__":
    main()
