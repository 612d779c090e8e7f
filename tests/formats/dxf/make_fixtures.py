#!/usr/bin/python3
"""Writes the small DXF drawings beside this script, each holding groups that CAD programs
leave out or write in an order of their own:

- r12_omitted.dxf: R12 entities without a layer and with points and angles at 0 left out;
- insert_defaults.dxf: block references without rotation, scale, insertion point or layer,
  one with an attribute, two mirrored (extrusion down, x scale -1), as ezdxf and others write
  them;
- split_points.dxf: points whose X, Y and Z do not follow each other, and single coordinates
  at 0 left out (ezdxf refuses or drops such points; the program's reader takes them as
  dxflib does), and entities in mirrored frames.

  make_fixtures.py [FOLDER]
"""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def dxf(groups):
    return "".join(f"{c:>3}\n{v}\n" for c, v in groups)


def entities(*items):
    g = [(0, "SECTION"), (2, "ENTITIES")]
    for it in items:
        g += it
    return g + [(0, "ENDSEC")]


# R12 as old CAD programs write it: no layer on most entities, points and angles at 0 left out
# whole.
r12 = entities(
    # A triangle of lines; its (0,0) ends are left out.
    [(0, "LINE"), (11, 40), (21, 0)],
    [(0, "LINE"), (10, 40), (20, 0), (11, 0), (21, 30)],
    [(0, "LINE"), (10, 0), (20, 30)],
    # A polyline touching the triangle at (0,0) (ezdxf takes no vertex without its point).
    [(0, "POLYLINE"), (8, "PARTS"), (66, 1), (70, 1),
     (0, "VERTEX"), (10, 0), (20, 0), (0, "VERTEX"), (10, -30), (20, 0), (0, "VERTEX"), (10, -30), (20, -20),
     (0, "VERTEX"), (10, 0), (20, -20), (0, "SEQEND")],
    # A half disc whose arc leaves out its start angle of 0.
    [(0, "ARC"), (10, 130), (20, 10), (40, 15), (51, 180)],
    [(0, "LINE"), (10, 115), (20, 10), (11, 145), (21, 10)],
    [(0, "CIRCLE"), (10, 170), (20, 40), (40, 10)],
)
r12_layers = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (9, "$INSUNITS"), (70, 4), (0, "ENDSEC"),
              (0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER"), (70, 1),
              (0, "LAYER"), (2, "0"), (70, 0), (62, 7), (6, "CONTINUOUS"), (0, "ENDTAB"), (0, "ENDSEC")]
open(f"{out}/r12_omitted.dxf", "w").write(dxf(r12_layers + r12 + [(0, "EOF")]))

# Points whose X and Y do not follow each other, and coordinates at 0 left out one by one, as
# the reader takes them (ezdxf refuses or drops such points).
knots = [0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5]
control = [(0, 0), (40, -10), (80, 0), (90, 40), (60, 70), (20, 60), (-10, 30), (0, 0)]
spline = [(0, "SPLINE"), (8, "PARTS"), (70, 8), (71, 3), (72, len(knots)), (73, len(control))]
spline += [(40, k) for k in knots]
for x, y in control:
    spline += [(10, 300 + x), (30, 0), (20, y)]
fits = [(240, 0), (270, 10), (275, 40), (250, 50), (230, 25), (240, 0)]
fit = [(0, "SPLINE"), (8, "PARTS"), (70, 8), (71, 3), (72, 0), (73, 0), (74, len(fits)), (22, -0.5), (12, 1), (23, -0.5), (13, 1)]
for x, y in fits:
    fit += [(11, x), (31, 0), (21, y)]
split = entities(
    [(0, "LINE"), (11, 40), (21, 0)],
    [(0, "LINE"), (10, 40), (11, 0), (21, 30)],
    [(0, "LINE"), (20, 30)],
    [(0, "POLYLINE"), (8, "PARTS"), (66, 1), (70, 1),
     (0, "VERTEX"), (10, 60), (0, "VERTEX"), (10, 100), (0, "VERTEX"), (20, 25), (10, 100),
     (0, "VERTEX"), (10, 60), (30, 0), (20, 25), (0, "SEQEND")],
    [(0, "CIRCLE"), (10, 170), (40, 10)],
    # A vertex at (0,0) without its point, by the triangle's corner at (0,0).
    [(0, "POLYLINE"), (66, 1), (70, 1),
     (0, "VERTEX"), (0, "VERTEX"), (10, -30), (0, "VERTEX"), (10, -30), (20, -20), (0, "VERTEX"), (20, -20),
     (0, "SEQEND")],
    [(0, "LINE"), (8, "PARTS"), (21, 40), (11, 30), (20, 40), (10, 0)],
    [(0, "LINE"), (20, 40), (8, "PARTS"), (11, 30), (10, 30), (31, 0), (21, 60)],
    [(0, "LINE"), (11, 0), (10, 30), (30, 0), (20, 60), (21, 60), (8, "PARTS")],
    [(0, "LINE"), (10, 0), (11, 0), (20, 60), (21, 40), (8, "PARTS")],
    [(0, "LWPOLYLINE"), (8, "PARTS"), (90, 4), (70, 1),
     (10, 50), (10, 80), (10, 80), (42, 0), (20, 20), (10, 50), (42, 0.3), (20, 20)],
    [(0, "ELLIPSE"), (8, "PARTS"), (21, 0), (20, 15), (40, 0.5), (11, 20), (10, 120)],
    [(0, "CIRCLE"), (8, "PARTS"), (230, -1), (40, 8), (20, 15), (10, -160)],
    [(0, "ARC"), (8, "PARTS"), (51, 180), (50, 0), (40, 12), (20, 15), (10, -200), (230, -1)],
    [(0, "LINE"), (8, "PARTS"), (11, 212), (21, 15), (10, 188), (20, 15)],
    spline,
    fit,
)
open(f"{out}/split_points.dxf", "w").write(dxf(split + [(0, "EOF")]))


# Block references as ezdxf and others write them: rotation 0 and scale 1 left out, one
# without its insertion point, one without a layer, one with an attribute, two mirrored.
def insert(handle, point=None, extra=(), attrib=None, layer="0"):
    g = [(0, "INSERT"), (5, handle), (330, "1F"), (100, "AcDbEntity")]
    if layer: g.append((8, layer))
    g += [(100, "AcDbBlockReference")]
    if attrib: g.append((66, 1))
    g.append((2, "TAB"))
    if point: g += [(10, point[0]), (20, point[1]), (30, 0)]
    g += list(extra)
    if attrib:
        g += [(0, "ATTRIB"), (5, attrib), (330, handle), (100, "AcDbEntity"), (8, "0"), (100, "AcDbText"),
              (40, 2.5), (1, "A-7"), (100, "AcDbAttribute"), (2, "NAME"), (70, 0),
              (0, "SEQEND"), (5, f"{int(attrib, 16) + 1:X}"), (330, handle), (100, "AcDbEntity"), (8, "0")]
    return g
header = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (9, "$HANDSEED"), (5, "100"),
          (9, "$INSUNITS"), (70, 4), (0, "ENDSEC")]
tab = [(0, "LWPOLYLINE"), (5, "30"), (330, "20"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbPolyline"), (90, 6), (70, 1)]
for x, y in [(0, 0), (40, 0), (40, 10), (10, 10), (10, 30), (0, 30)]:
    tab += [(10, x), (20, y)]
tab += [(0, "CIRCLE"), (5, "31"), (330, "20"), (100, "AcDbEntity"), (8, "0"), (100, "AcDbCircle"),
        (10, 5), (20, 20), (30, 0), (40, 2)]


def block(handle, record, name, *content):
    return ([(0, "BLOCK"), (5, handle), (330, record), (100, "AcDbEntity"), (8, "0"), (100, "AcDbBlockBegin"),
             (2, name), (70, 0), (10, 0), (20, 0), (30, 0), (3, name)] + list(content) +
            [(0, "ENDBLK"), (5, f"{int(handle, 16) + 1:X}"), (330, record), (100, "AcDbEntity"), (8, "0"),
             (100, "AcDbBlockEnd")])


# The block records, model and paper space as ezdxf and AutoCAD expect them.
blocks = ([(0, "SECTION"), (2, "BLOCKS")] + block("1A", "1F", "*Model_Space") + block("1C", "1E", "*Paper_Space") +
          block("21", "20", "TAB", *tab) + [(0, "ENDSEC")])
records = [(0, "TABLE"), (2, "BLOCK_RECORD"), (5, "1"), (330, "0"), (100, "AcDbSymbolTable"), (70, 3)]
for handle, name in (("1F", "*Model_Space"), ("1E", "*Paper_Space"), ("20", "TAB")):
    records += [(0, "BLOCK_RECORD"), (5, handle), (330, "1"), (100, "AcDbSymbolTableRecord"),
                (100, "AcDbBlockTableRecord"), (2, name)]
records += [(0, "ENDTAB")]
ents = entities(
    insert("40"),
    insert("41", (60, 0), layer=None),
    insert("42", (150, 0), [(41, 1), (42, 1), (50, 90)]),
    insert("43", (170, 0), attrib="44", layer="PARTS"),
    # Seen from below (extrusion 0, 0, -1): its own x runs the other way, mirroring the block.
    insert("46", (-250, 0), [(210, 0), (220, 0), (230, -1)]),
    # Mirrored by its x scale, without its y scale.
    insert("47", (300, 0), [(41, -1)]),
)
layers = [(0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER"), (5, "2"), (330, "0"), (100, "AcDbSymbolTable"),
          (70, 2)]
for handle, name in (("10", "0"), ("11", "PARTS")):
    layers += [(0, "LAYER"), (5, handle), (330, "2"), (100, "AcDbSymbolTableRecord"), (100, "AcDbLayerTableRecord"),
               (2, name), (70, 0), (62, 7), (6, "Continuous")]
layers += [(0, "ENDTAB")] + records + [(0, "ENDSEC")]
open(f"{out}/insert_defaults.dxf", "w").write(dxf(header + layers + blocks + ents + [(0, "EOF")]))
