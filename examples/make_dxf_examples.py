#!/usr/bin/python3
"""Writes the DXF example drawings with ezdxf (Debian: python3-ezdxf).

  /usr/bin/python3 examples/make_dxf_examples.py [FOLDER]  (Debian's Python, which has ezdxf)

gaskets.dxf   flanges and gaskets as bulged polylines with circular holes (mm)
brackets.dxf  brackets drawn as chains of LINE and ARC entities (mm)
splines.dxf   a part bounded by a B-spline, and one by a curve through fit points (mm)
blocks.dxf    one block inserted four times, turned and scaled (mm)
inch.dxf      plates in inches
"""
import math
import os
import sys

import ezdxf


def new(units):
    doc = ezdxf.new("R2000", setup=False)
    doc.header["$INSUNITS"] = units
    return doc, doc.modelspace()


def save(doc, folder, name):
    doc.saveas(os.path.join(folder, name))


def gaskets(folder):
    doc, msp = new(4)
    doc.layers.add("GASKETS")
    for i in range(6):
        x = (i % 3) * 120.0
        y = (i // 3) * 90.0
        # A rounded rectangle: straight sides joined by quarter arcs (bulge tan(22.5 deg)).
        r, w, h = 10.0, 100.0, 70.0
        b = math.tan(math.pi / 8)
        points = [
            (x + r, y, 0, 0, 0), (x + w - r, y, 0, 0, b), (x + w, y + r, 0, 0, 0), (x + w, y + h - r, 0, 0, b),
            (x + w - r, y + h, 0, 0, 0), (x + r, y + h, 0, 0, b), (x, y + h - r, 0, 0, 0), (x, y + r, 0, 0, b),
        ]
        msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs={"layer": "GASKETS"})
        for cx, cy in ((x + 15, y + 15), (x + w - 15, y + 15), (x + w - 15, y + h - 15), (x + 15, y + h - 15)):
            msp.add_circle((cx, cy), 4.0 + i % 2, dxfattribs={"layer": "GASKETS"})
        msp.add_circle((x + w / 2, y + h / 2), 20.0, dxfattribs={"layer": "GASKETS"})
    msp.add_text("GASKETS", dxfattribs={"layer": "NOTES", "height": 5})
    save(doc, folder, "gaskets.dxf")


def brackets(folder):
    doc, msp = new(4)
    for i in range(4):
        x = i * 90.0
        # An L bracket with a rounded outer corner, drawn as separate lines and one arc,
        # in no particular order.
        a = {"layer": "BRACKETS"}
        msp.add_line((x, 20), (x, 80), dxfattribs=a)
        msp.add_arc((x + 20, 20), 20, 180, 270, dxfattribs=a)
        msp.add_line((x + 20, 0), (x + 70, 0), dxfattribs=a)
        msp.add_line((x + 70, 0), (x + 70, 15), dxfattribs=a)
        msp.add_line((x + 15, 15), (x + 70, 15), dxfattribs=a)
        msp.add_line((x + 15, 15), (x + 15, 80), dxfattribs=a)
        msp.add_line((x + 15, 80), (x, 80), dxfattribs=a)
        msp.add_circle((x + 55, 7.5), 3, dxfattribs=a)
    save(doc, folder, "brackets.dxf")


def splines(folder):
    doc, msp = new(4)
    control = [(0, 0), (40, -10), (80, 0), (90, 40), (60, 70), (20, 60), (-10, 30), (0, 0)]
    msp.add_open_spline(control, degree=3)
    # Through fit points only, ending where it starts (CAD programs work out the control points).
    msp.add_spline([(120, 0), (170, 10), (180, 50), (140, 70), (110, 40), (120, 0)])
    save(doc, folder, "splines.dxf")


def blocks(folder):
    doc, msp = new(4)
    block = doc.blocks.new(name="PLATE", base_point=(0, 0))
    block.add_lwpolyline([(0, 0), (60, 0), (60, 30), (30, 45), (0, 30)], close=True)
    block.add_circle((15, 15), 5)
    for i, (angle, scale) in enumerate(((0, 1), (90, 1), (30, 1.5), (180, 0.5))):
        msp.add_blockref("PLATE", (i * 100.0, 0), dxfattribs={"rotation": angle, "xscale": scale, "yscale": scale})
    save(doc, folder, "blocks.dxf")


def inch(folder):
    doc, msp = new(1)
    for i in range(3):
        x = i * 5.0
        msp.add_lwpolyline([(x, 0), (x + 4, 0), (x + 4, 3), (x, 3)], close=True)
        msp.add_circle((x + 2, 1.5), 0.5)
    save(doc, folder, "inch.dxf")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for make in (gaskets, brackets, splines, blocks, inch):
        make(folder)


if __name__ == "__main__":
    main()
