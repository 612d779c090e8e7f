#!/usr/bin/python3
"""The DXF checker must find what it is there to find.

Nests one drawing with `lumar nest`, requires check_nested_dxf.py to pass the written file,
then plants one fault at a time in a copy of it and requires each to be refused with its own
reason: a copy moved onto another, one moved past the sheet's edge, one scaled, one mirrored,
one pushed closer to another than the gap, a second copy of a part, a source entity moved.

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


def check(source, nested):
    try:
        return check_nested_dxf.check(argparse.Namespace(source=source, nested=nested, **ARGS))[1]
    except check_nested_dxf.Problem as error:
        return [str(error)]


def copies_of(doc):
    """The result layer's copies, each as its entities, with the (first) sheet frame's box."""
    found = check_nested_dxf.result_copies(doc, check_nested_dxf.result_layer(doc), argparse.Namespace(**ARGS))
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


def onto_another(doc):
    _, entities, copies = copies_of(doc)
    a, b = copies[0].material.centroid, copies[1].material.centroid
    transform(entities[1], Matrix44.translate(a.x - b.x, a.y - b.y, 0))


def past_the_edge(doc):
    box, entities, copies = copies_of(doc)
    transform(entities[0], Matrix44.translate(box[2] - copies[0].material.bounds[0] - 10, 0, 0))


def scaled(doc):
    _, entities, copies = copies_of(doc)
    transform(entities[0], about(copies[0], Matrix44.scale(1.01, 1.01, 1)))


def mirrored(doc):
    # The least convex copy, the likeliest to differ from its mirror image under every turn.
    _, entities, copies = copies_of(doc)
    k = max(range(len(copies)), key=lambda i: copies[i].material.convex_hull.area - copies[i].material.area)
    transform(entities[k], about(copies[k], Matrix44.scale(-1, 1, 1)))


def within_the_gap(doc):
    # Copy 1 slid along x until its material is 1 mm from copy 0's.
    _, entities, copies = copies_of(doc)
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


def copied_twice(doc):
    box, entities, _ = copies_of(doc)
    space = doc.modelspace()
    # Beside the sheet: the second copy is found before the border is looked at.
    for e in entities[0]:
        twin = e.copy()
        space.add_entity(twin)
        twin.transform(Matrix44.translate(box[2] - box[0] + 50, 0, 0))


def source_moved(doc):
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


def main():
    lumar, drawing, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    nested = os.path.join(work, "sound.dxf")
    subprocess.run([lumar, "nest", drawing, "-o", nested, "--no-improve", "--seconds", "2", "--width",
                    str(SHEET["width"]), "--height", str(SHEET["height"]), "--gap", str(SHEET["gap"]), "--border",
                    str(SHEET["border"])], check=True, stdout=subprocess.DEVNULL)
    failures = []
    problems = check(drawing, nested)
    if problems:
        failures.append("the sound layout refused: %s" % "; ".join(problems))
    for name, plant, words in FAULTS:
        doc = ezdxf.readfile(nested)
        plant(doc)
        planted = os.path.join(work, name.replace(" ", "_").replace("'", "") + ".dxf")
        doc.saveas(planted)
        problems = check(drawing, planted)
        if not any(words in p for p in problems):
            failures.append("%s: not found (%s)" % (name, "; ".join(problems) or "passed"))
        else:
            print("found %s: %s" % (name, next(p for p in problems if words in p)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
