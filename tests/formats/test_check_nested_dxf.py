#!/usr/bin/python3
"""The DXF checker must find what it is there to find.

Nests one drawing with `lumar nest`, requires check_nested_dxf.py to pass the written file,
then plants one fault at a time in a copy of it and requires each to be refused with its own
reason: a copy moved onto another, one moved past the sheet's edge, one scaled, one mirrored,
one pushed closer to another than the gap, a second copy of a part, a source entity moved.
Then the same for a few small drawings the checker once misread (DRAWINGS), each with its own
planted fault.

    test_check_nested_dxf.py LUMAR DRAWING.dxf WORK_FOLDER
"""

import argparse
import os
import subprocess
import sys

import ezdxf
from ezdxf.math import Matrix44
from shapely.affinity import translate

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_nested_dxf  # noqa: E402

SHEET = {"width": 400.0, "height": 300.0, "gap": 3.0, "border": 5.0}
ARGS = dict(rotation=90, copies=1, tolerance=0.1, flatten=0.01, join_tolerance=0.01, **SHEET)


def check(source, nested, args=ARGS):
    try:
        return check_nested_dxf.check(argparse.Namespace(source=source, nested=nested, **args))[1]
    except check_nested_dxf.Problem as error:
        return [str(error)]


def copies_of(doc, args):
    """The result layer's copies, each as its entities, with the (first) sheet frame's box."""
    found = check_nested_dxf.result_copies(doc, check_nested_dxf.result_layer(doc), argparse.Namespace(**args))
    boxes, entities, _, copies, _, _ = found
    box = boxes[0]
    drawn = [sorted(c.outline_entities | {e for loop in c.line_loops for e in loop.entities}) for c in copies]
    return box, [[entities[i] for i in d] for d in drawn], copies


def transform(entities, matrix):
    for e in entities:
        e.transform(matrix)


def about(copy, matrix):
    """matrix applied about the centre of copy's material."""
    c = copy.material.centroid
    return Matrix44.translate(-c.x, -c.y, 0) @ matrix @ Matrix44.translate(c.x, c.y, 0)


def onto_another(doc, args):
    _, entities, copies = copies_of(doc, args)
    a, b = copies[0].material.centroid, copies[1].material.centroid
    transform(entities[1], Matrix44.translate(a.x - b.x, a.y - b.y, 0))


def past_the_edge(doc, args):
    box, entities, copies = copies_of(doc, args)
    transform(entities[0], Matrix44.translate(box[2] - copies[0].material.bounds[0] - 10, 0, 0))


def scaled(doc, args):
    _, entities, copies = copies_of(doc, args)
    transform(entities[0], about(copies[0], Matrix44.scale(1.01, 1.01, 1)))


def mirrored(doc, args):
    # The least convex copy, the likeliest to differ from its mirror image under every turn.
    _, entities, copies = copies_of(doc, args)
    k = max(range(len(copies)), key=lambda i: copies[i].material.convex_hull.area - copies[i].material.area)
    transform(entities[k], about(copies[k], Matrix44.scale(-1, 1, 1)))


def within_the_gap(doc, args):
    # Copy 1 slid along x until its material is 1 mm from copy 0's.
    _, entities, copies = copies_of(doc, args)
    a, b = copies[0].material, copies[1].material
    centre = (a.centroid.x - b.centroid.x, a.centroid.y - b.centroid.y)
    # Along the line through both centres, as near to a as keeps 1 mm.
    lo, hi = 0.0, 1.0
    for _ in range(60):
        t = (lo + hi) / 2
        moved = translate(b, centre[0] * t, centre[1] * t)
        if moved.distance(a) > 1.0:
            lo = t
        else:
            hi = t
    transform(entities[1], Matrix44.translate(centre[0] * lo, centre[1] * lo, 0))


def copied_twice(doc, args):
    box, entities, _ = copies_of(doc, args)
    space = doc.modelspace()
    # Beside the sheet: the second copy is found before the border is looked at.
    for e in entities[0]:
        twin = e.copy()
        space.add_entity(twin)
        twin.transform(Matrix44.translate(box[2] - box[0] + 50, 0, 0))


def source_moved(doc, args):
    layer = check_nested_dxf.result_layer(doc)
    first = next(e for e in doc.modelspace() if e.dxf.layer != layer and e.dxftype() != "INSERT")
    first.transform(Matrix44.translate(1, 0, 0))


FAULTS = [
    # name, plant, words the refusal holds
    ("a copy moved onto another", onto_another, "overlap"),
    ("a copy past the sheet's edge", past_the_edge, "inside the edge of a sheet"),
    ("a copy scaled by 1 %", scaled, "not a part of the source"),
    ("a copy mirrored", mirrored, "not a part of the source"),
    ("a copy 1 mm from another", within_the_gap, "less than the gap"),
    ("a part copied twice", copied_twice, "one copy of a part too many"),
    ("a source entity moved", source_moved, "changed"),
]


# Small drawings of LibreCAD's parts library that ezdxf or this checker once misread, each nested
# on a large sheet (far from the origin, where ezdxf's arithmetic shows), with a fault planted in
# the sound layout that must still be found.


def touching_inside(space):
    # A hole touching its outline from within at one point (kinetics/kin82).
    space.add_circle((0, 9.5), 7.5)
    space.add_circle((0, 4.5), 2.5)


def shared_edge(space):
    # A triangle on a rectangle, the edge between them drawn by each (air_water/aw31).
    for a, b in [((2.5, 8), (5, 3)), ((0, 3), (2.5, 8)), ((0, 3), (5, 3)), ((0, 3), (5, 3)), ((5, 3), (5, 0)),
                 ((5, 0), (0, 0)), ((0, 0), (0, 3))]:
        space.add_line(a, b)


def near_full_arc(space):
    # A ring drawn as an arc a hair short of a full turn (kinetics/kin47).
    space.add_arc((5, 10), 2.5, 0, 359.99999427)


def turned_block(space):
    # A bar with one rounded corner in a block, inserted turned by 270 degrees: too tall for the
    # sheet, so its copy is turned back (architect/Complete-Lib-E, a block of quarter arcs).
    block = space.doc.blocks.new("BAR")
    block.add_arc((2400, 0), 25, 270, 0)
    for a, b in [((2425, 0), (2425, 75)), ((2425, 75), (0, 75)), ((0, 75), (0, -25)), ((0, -25), (2400, -25))]:
        block.add_line(a, b)
    space.add_blockref("BAR", (100, 3000), dxfattribs={"rotation": 270})


def hole_pushed_out(doc, args):
    # The smaller circle slid 1 mm through the outline it touched.
    circles = sorted((e for e in doc.modelspace() if e.dxftype() == "CIRCLE"
                      and e.dxf.layer == check_nested_dxf.result_layer(doc)), key=lambda e: e.dxf.radius)
    circles[0].transform(Matrix44.translate(0, -1, 0))


def triangle_twice(doc, args):
    # The copy of three lines (the triangle) once more beside the sheet: its shared edge has a twin
    # in the source, which the rectangle's copy took.
    box, entities, _ = copies_of(doc, args)
    triangle = next(c for c in entities if len(c) == 3)
    for e in triangle:
        twin = e.copy()
        doc.modelspace().add_entity(twin)
        twin.transform(Matrix44.translate(box[2] - box[0] + 50, 0, 0))


def ring_opened(doc, args):
    # The copied arc made 10 degrees shorter: no longer the ring.
    arc = next(e for e in doc.modelspace() if e.dxftype() == "ARC" and e.dxf.layer == check_nested_dxf.result_layer(doc))
    arc.dxf.end_angle = arc.dxf.end_angle - 10


def block_turned_a_little(doc, args):
    _, entities, copies = copies_of(doc, args)
    transform(entities[0], about(copies[0], Matrix44.z_rotate(0.2)))


DRAWINGS = [
    # name, source, fault planted in its layout, words the refusal holds
    ("a hole touching its outline", touching_inside, hole_pushed_out, "not those of one part"),
    ("an edge drawn by both outlines", shared_edge, triangle_twice, "one copy of a part too many"),
    ("an arc a hair short of a ring", near_full_arc, ring_opened, "open chain"),
    ("a quarter arc in a turned block", turned_block, block_turned_a_little, "not a part of the source"),
]
LARGE = dict(ARGS, width=3000.0, height=2000.0, gap=2.0)


def nest(lumar, drawing, nested, sheet):
    subprocess.run([lumar, "nest", drawing, "-o", nested, "--no-improve", "--seconds", "2", "--width",
                    str(sheet["width"]), "--height", str(sheet["height"]), "--gap", str(sheet["gap"]), "--border",
                    str(sheet["border"])], check=True, stdout=subprocess.DEVNULL)


def judge(drawing, nested, faults, work, failures, args):
    """The sound layout must pass, each (name, plant, words) planted in it be refused so."""
    problems = check(drawing, nested, args)
    if problems:
        failures.append("%s: the sound layout refused: %s" % (os.path.basename(drawing), "; ".join(problems)))
    for name, plant, words in faults:
        doc = ezdxf.readfile(nested)
        plant(doc, args)
        planted = os.path.join(work, name.replace(" ", "_").replace("'", "") + ".dxf")
        doc.saveas(planted)
        problems = check(drawing, planted, args)
        if not any(words in p for p in problems):
            failures.append("%s: not found (%s)" % (name, "; ".join(problems) or "passed"))
        else:
            print("found %s: %s" % (name, next(p for p in problems if words in p)))


def main():
    lumar, drawing, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    failures = []
    nested = os.path.join(work, "sound.dxf")
    nest(lumar, drawing, nested, SHEET)
    judge(drawing, nested, FAULTS, work, failures, ARGS)
    for name, draw, plant, words in DRAWINGS:
        doc = ezdxf.new("R2010")
        doc.header["$INSUNITS"] = 4
        draw(doc.modelspace())
        source = os.path.join(work, draw.__name__ + ".dxf")
        doc.saveas(source)
        nested = os.path.join(work, draw.__name__ + ".nested.dxf")
        nest(lumar, source, nested, LARGE)
        judge(source, nested, [("%s: %s" % (name, plant.__name__), plant, words)], work, failures, LARGE)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
