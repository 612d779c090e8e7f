#!/usr/bin/python3
"""Writes the DXF example drawings with ezdxf, and beside each an SVG drawing of the same
parts (Debian's Python, which has python3-ezdxf).

  /usr/bin/python3 examples/dxf/make_examples.py [FOLDER]

gaskets   flanges and gaskets as bulged polylines with circular holes (mm)
brackets  brackets drawn as chains of LINE and ARC entities (mm)
splines   a part bounded by a B-spline, and one by a curve through fit points (mm)
blocks    one block inserted four times, turned and scaled (mm)
inch      plates in inches

The SVG drawings take each part's outlines from ezdxf's own reading of the DXF entities
(curves as cubic Beziers), one <path> per part, so the two files describe the same parts.
"""
import math
import os
import sys

import ezdxf
from ezdxf import path as dxfpath

UNITS = {1: ("in", 1.0), 4: ("mm", 1.0)}


class Drawing:
    """A DXF document and the parts its entities make up, in order."""

    def __init__(self, units):
        self.doc = ezdxf.new("R2000", setup=False)
        self.doc.header["$INSUNITS"] = units
        self.msp = self.doc.modelspace()
        self.units = units
        self.parts = []

    def part(self, *entities):
        self.parts.append(list(entities))


def paths_of(entity):
    if entity.dxftype() == "INSERT":
        for e in entity.virtual_entities():
            yield from paths_of(e)
    else:
        yield dxfpath.make_path(entity)


def closed_loops(entities):
    """Closed ezdxf paths: closed entities as they are, open ones joined end to end."""
    loops, pieces = [], []
    for e in entities:
        for p in paths_of(e):
            (loops if p.start.isclose(p.end, abs_tol=1e-9) else pieces).append(p)
    while pieces:
        chain = pieces.pop(0)
        while not chain.start.isclose(chain.end, abs_tol=1e-9):
            for i, p in enumerate(pieces):
                if p.start.isclose(chain.end, abs_tol=1e-9):
                    chain.append_path(p)
                elif p.end.isclose(chain.end, abs_tol=1e-9):
                    chain.append_path(p.reversed())
                else:
                    continue
                pieces.pop(i)
                break
            else:
                raise ValueError("an open chain in an example")
        loops.append(chain)
    return loops


def path_data(loop, top):
    """SVG path data of a closed ezdxf path, y turned down from the drawing's top."""
    def xy(v):
        return f"{v.x!r} {top - v.y!r}"
    data = [f"M {xy(loop.start)}"]
    for command in loop.commands():
        kind = command.type.name
        if kind == "LINE_TO":
            data.append(f"L {xy(command.end)}")
        elif kind == "CURVE4_TO":
            data.append(f"C {xy(command.ctrl1)} {xy(command.ctrl2)} {xy(command.end)}")
        elif kind == "CURVE3_TO":
            data.append(f"Q {xy(command.ctrl)} {xy(command.end)}")
        else:
            raise ValueError(kind)
    return " ".join(data) + " Z"


def write_svg(drawing, file_name):
    parts = [closed_loops(entities) for entities in drawing.parts]
    xs = [v.x for loops in parts for loop in loops for v in loop.control_vertices()]
    ys = [v.y for loops in parts for loop in loops for v in loop.control_vertices()]
    left, bottom, right, top = min(xs), min(ys), max(xs), max(ys)
    unit, _ = UNITS[drawing.units]
    width, height = right - left, top - bottom
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width!r}{unit}" height="{height!r}{unit}" '
             f'viewBox="{left!r} 0 {width!r} {height!r}">']
    for n, loops in enumerate(parts, 1):
        data = " ".join(path_data(loop, top) for loop in loops)
        lines.append(f'  <path id="part{n}" fill-rule="evenodd" d="{data}"/>')
    lines.append("</svg>")
    with open(file_name, "w") as out:
        out.write("\n".join(lines) + "\n")


def gaskets():
    d = Drawing(4)
    d.doc.layers.add("GASKETS")
    a = {"layer": "GASKETS"}
    for i in range(6):
        x, y = (i % 3) * 120.0, (i // 3) * 90.0
        # A rounded rectangle: straight sides joined by quarter arcs (bulge tan(22.5 deg)).
        r, w, h = 10.0, 100.0, 70.0
        b = math.tan(math.pi / 8)
        points = [
            (x + r, y, 0, 0, 0), (x + w - r, y, 0, 0, b), (x + w, y + r, 0, 0, 0), (x + w, y + h - r, 0, 0, b),
            (x + w - r, y + h, 0, 0, 0), (x + r, y + h, 0, 0, b), (x, y + h - r, 0, 0, 0), (x, y + r, 0, 0, b),
        ]
        entities = [d.msp.add_lwpolyline(points, format="xyseb", close=True, dxfattribs=a)]
        for cx, cy in ((x + 15, y + 15), (x + w - 15, y + 15), (x + w - 15, y + h - 15), (x + 15, y + h - 15)):
            entities.append(d.msp.add_circle((cx, cy), 4.0 + i % 2, dxfattribs=a))
        entities.append(d.msp.add_circle((x + w / 2, y + h / 2), 20.0, dxfattribs=a))
        d.part(*entities)
    d.msp.add_text("GASKETS", dxfattribs={"layer": "NOTES", "height": 5})
    return d


def brackets():
    d = Drawing(4)
    a = {"layer": "BRACKETS"}
    for i in range(4):
        x = i * 90.0
        # An L bracket with a rounded outer corner, drawn as separate lines and one arc.
        d.part(
            d.msp.add_line((x, 20), (x, 80), dxfattribs=a),
            d.msp.add_arc((x + 20, 20), 20, 180, 270, dxfattribs=a),
            d.msp.add_line((x + 20, 0), (x + 70, 0), dxfattribs=a),
            d.msp.add_line((x + 70, 0), (x + 70, 15), dxfattribs=a),
            d.msp.add_line((x + 15, 15), (x + 70, 15), dxfattribs=a),
            d.msp.add_line((x + 15, 15), (x + 15, 80), dxfattribs=a),
            d.msp.add_line((x + 15, 80), (x, 80), dxfattribs=a),
            d.msp.add_circle((x + 55, 7.5), 3, dxfattribs=a),
        )
    return d


def splines():
    d = Drawing(4)
    control = [(0, 0), (40, -10), (80, 0), (90, 40), (60, 70), (20, 60), (-10, 30), (0, 0)]
    d.part(d.msp.add_open_spline(control, degree=3))
    # Through fit points only, ending where it starts (CAD programs work out the control points).
    d.part(d.msp.add_spline([(120, 0), (170, 10), (180, 50), (140, 70), (110, 40), (120, 0)]))
    return d


def blocks():
    d = Drawing(4)
    block = d.doc.blocks.new(name="PLATE", base_point=(0, 0))
    block.add_lwpolyline([(0, 0), (60, 0), (60, 30), (30, 45), (0, 30)], close=True)
    block.add_circle((15, 15), 5)
    for i, (angle, scale) in enumerate(((0, 1), (90, 1), (30, 1.5), (180, 0.5))):
        d.part(d.msp.add_blockref("PLATE", (i * 100.0, 0),
                                  dxfattribs={"rotation": angle, "xscale": scale, "yscale": scale}))
    return d


def inch():
    d = Drawing(1)
    for i in range(3):
        x = i * 5.0
        d.part(d.msp.add_lwpolyline([(x, 0), (x + 4, 0), (x + 4, 3), (x, 3)], close=True),
               d.msp.add_circle((x + 2, 1.5), 0.5))
    return d


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for make in (gaskets, brackets, splines, blocks, inch):
        drawing = make()
        drawing.doc.saveas(os.path.join(folder, make.__name__ + ".dxf"))
        write_svg(drawing, os.path.join(folder, make.__name__ + ".svg"))


if __name__ == "__main__":
    main()
