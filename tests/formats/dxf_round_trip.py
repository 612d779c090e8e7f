#!/usr/bin/python3
"""Nests each example DXF drawing with lumar and checks the written file with ezdxf and
shapely alone, without the program's code:

- the input's own entities are all still there, unchanged;
- the result layer holds a closed sheet frame and copies of the parts;
- every copy is a part of the input moved rigidly (turned by a multiple of the rotation step);
- the copies keep the gap between them and the border to the frame, and none overlaps another.

  dxf_round_trip.py LUMAR EXAMPLES_FOLDER WORK_FOLDER
"""
import math
import os
import subprocess
import sys

import ezdxf
from ezdxf import path as dxfpath
from shapely.affinity import rotate, translate
from shapely.geometry import Polygon
from shapely.ops import unary_union

TOLERANCE = 0.005  # mm, flattening
JOIN = 1e-6        # drawing units, chain ends of the copies

JOBS = [
    # file, width, height, gap, border
    ("gaskets.dxf", 400, 300, 3, 5),
    ("brackets.dxf", 200, 200, 2, 4),
    ("splines.dxf", 300, 200, 2, 4),
    ("blocks.dxf", 300, 200, 2, 4),
    ("inch.dxf", 400, 300, 2, 4),
]


def units_to_mm(doc):
    return {0: 1.0, 1: 25.4, 2: 304.8, 4: 1.0, 5: 10.0, 6: 1000.0}[doc.header.get("$INSUNITS", 0)]


def primitives(entities):
    """Entities with block references exploded, each as an ezdxf path."""
    for e in entities:
        if e.dxftype() == "INSERT":
            yield from primitives(e.virtual_entities())
        elif e.dxftype() in ("LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE"):
            yield dxfpath.make_path(e)


def loops(entities, scale):
    """Closed outlines in mm: closed paths as they are, open ones joined end to end."""
    closed, open_paths = [], []
    for p in primitives(entities):
        points = [(v.x * scale, v.y * scale) for v in p.flattening(TOLERANCE / scale)]
        if len(points) < 2:
            continue
        if math.dist(points[0], points[-1]) <= JOIN * scale:
            closed.append(points)
        else:
            open_paths.append(points)
    while open_paths:
        chain = open_paths.pop(0)
        while math.dist(chain[0], chain[-1]) > JOIN * scale:
            for i, p in enumerate(open_paths):
                if math.dist(p[0], chain[-1]) <= JOIN * scale:
                    chain += p[1:]
                elif math.dist(p[-1], chain[-1]) <= JOIN * scale:
                    chain += p[-2::-1]
                else:
                    continue
                open_paths.pop(i)
                break
            else:
                raise AssertionError("an open chain among the copies")
        closed.append(chain)
    return [Polygon(points).buffer(0) for points in closed]


def parts(polygons):
    """Outlines grouped by containment: an outline inside an odd number of others is a hole."""
    polygons = sorted(polygons, key=lambda p: -p.area)
    depth, parent = [0] * len(polygons), [-1] * len(polygons)
    for i, p in enumerate(polygons):
        for j in range(i - 1, -1, -1):
            if polygons[j].contains(p.representative_point()) and polygons[j].area > p.area:
                parent[i], depth[i] = j, depth[j] + 1
                break
    result = []
    for i, p in enumerate(polygons):
        if depth[i] % 2 == 0:
            holes = [q for k, q in enumerate(polygons) if parent[k] == i]
            result.append(p.difference(unary_union(holes)) if holes else p)
    return result


def same_shape(copy, sources, step):
    """Whether copy is one of sources turned by a multiple of step degrees and moved."""
    for source in sources:
        if abs(source.area - copy.area) > 1e-3 * max(1.0, source.area):
            continue
        for k in range(int(round(360 / step))):
            turned = rotate(source, k * step, origin="centroid")
            moved = translate(turned, copy.centroid.x - turned.centroid.x, copy.centroid.y - turned.centroid.y)
            if moved.hausdorff_distance(copy) <= 0.02:
                return True
    return False


def check(lumar, folder, work, name, width, height, gap, border):
    source_path = os.path.join(folder, name)
    output = os.path.join(work, name.replace(".dxf", ".nested.dxf"))
    run = subprocess.run([lumar, "nest", source_path, "--width", str(width), "--height", str(height), "--gap", str(gap),
                          "--border", str(border), "--seconds", "3", "--no-improve", "-o", output],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr

    before, after = ezdxf.readfile(source_path), ezdxf.readfile(output)
    scale = units_to_mm(before)
    result_layers = [l.dxf.name for l in after.layers if l.dxf.name.startswith("NESTING_RESULT_")]
    assert len(result_layers) == 1, result_layers
    kept = [e for e in after.modelspace() if e.dxf.layer not in result_layers]
    original = list(before.modelspace())
    assert [e.dxftype() for e in kept] == [e.dxftype() for e in original], "the input's entities changed"
    for a, b in zip(kept, original):
        assert a.dxf.all_existing_dxf_attribs() == b.dxf.all_existing_dxf_attribs(), a.dxftype()

    result = [e for e in after.modelspace() if e.dxf.layer == result_layers[0]]
    outlines = loops(result, scale)
    frame = max(outlines, key=lambda p: p.area)
    assert abs(frame.area - width * height) < 1e-3 * width * height, (frame.area, width * height)
    copies = parts([p for p in outlines if p is not frame])
    sources = parts(loops([e for e in original if e.dxf.layer != "NOTES"], scale))
    assert len(copies) == len(sources), (len(copies), len(sources))
    inner = frame.buffer(-border + 0.01, join_style=2)
    for i, copy in enumerate(copies):
        assert same_shape(copy, sources, 90), f"copy {i} is not a part moved rigidly"
        assert inner.contains(copy), f"copy {i} is not inside the border"
        for other in copies[i + 1:]:
            assert copy.distance(other) >= gap - 0.01, f"copy {i}: gap {copy.distance(other):.4f} < {gap}"
    print(f"{name}: {len(copies)} copies, moved rigidly, within the border, gaps kept")


def main():
    lumar, folder, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    for job in JOBS:
        check(lumar, folder, work, *job)


if __name__ == "__main__":
    main()
