#!/usr/bin/python3
"""Independent check of a DXF drawing written by `lumar nest`, with ezdxf and shapely alone.

    check_nested_dxf.py SOURCE.dxf NESTED.dxf --width W --height H --gap G --border B
                        [--rotation 90] [--copies 1] [--tolerance 0.1] [--join-tolerance 0.01]

Checks that
  * the source's model-space entities are all still there, unchanged, in their order;
  * one result layer (NESTING_RESULT_...) holds the closed sheet frames (LEVHA_1, and LEVHA_2
    and on where a layout takes several sheets), W x H mm rectangles apart from one another,
    and copies of parts, nothing else;
  * every copy is a part of the source turned by a multiple of the rotation step and moved:
    each of its entities is a source entity under one rotation and translation (a block
    reference is one part, compared through the entities it inserts), never scaled or
    mirrored, and no part is copied more often than --copies;
  * every copy lies on a sheet, BORDER mm inside its edge; no two copies overlap, and
    their outlines and lines stay GAP mm apart.

Copies are found from the entities on the result layer: each block reference is one copy;
the other entities are joined end to end (within the join tolerance) into closed outlines,
and outlines inside an even number of others begin a copy, those inside an odd number are its
holes (inside to within --flatten, as an outline touching another from within is). An entity
drawn twice over in the source may stand for either of its twins. An outline that encloses no
area (a chain drawn there and back) is a line of the copy whose outline holds it. A copy's material is its outlines by the even-odd rule, each outline
filled by the non-zero rule. Lengths are compared with 2 * tolerance + flatten of slack: the
program flattens curves to within --tolerance mm, this checker to within --flatten mm.

Exit code 0 with one PASS line when the layout is sound, 1 with a FAIL line per fault, 2 with
one UNJUDGED line when ezdxf cannot read the source or draw a copied entity (hostile files):
then there is nothing independent to check against.
"""

import argparse
import math
import os
import sys

import ezdxf
from ezdxf import path as dxfpath, recover
from shapely.geometry import LineString, Point, Polygon
from shapely.ops import polygonize, unary_union

SHAPES = ("LINE", "ARC", "CIRCLE", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "SPLINE")
RESULT_PREFIX = "NESTING_RESULT_"
UNITS_MM = {0: 1.0, 1: 25.4, 2: 304.8, 4: 1.0, 5: 10.0, 6: 1000.0}


class Problem(Exception):
    """A fault that stops the check (an unreadable file, no result layer)."""


class Unjudged(Exception):
    """What ezdxf cannot read or draw, so that this check cannot judge the layout."""


def units_to_mm(doc):
    return UNITS_MM.get(doc.header.get("$INSUNITS", 0), 1.0)


# --- what an entity draws -------------------------------------------------------------------

def primitives(entity):
    """What the entity draws, in world coordinates, each as (kind, point data, other data, curve):
    ("circle", centre, radius), ("ellipse", centre, (major axis, form)) or ("path", control
    vertices, closed by its flag). A block reference draws what its block's entities draw."""
    kind = entity.dxftype()
    if kind == "INSERT":
        result = []
        for inner in entity.virtual_entities():
            result += primitives(inner)
        return result
    if kind not in SHAPES:
        return []
    if kind == "POLYLINE" and not entity.is_2d_polyline:
        return []
    if kind == "ELLIPSE":
        # Its own terms: ezdxf's path of an ellipse drawn a hair past a full turn runs either way.
        d = entity.dxf
        return [elliptic((d.center.x, d.center.y), (d.major_axis.x, d.major_axis.y), d.ratio, d.start_param,
                         d.end_param - d.start_param, d.extrusion.z)]
    if kind == "ARC":
        # Likewise: ezdxf's path of an arc depends on where it lies and how it is turned. Away
        # from the origin it takes the ends of an arc a hair short of a full turn for one point
        # and may draw it the other way round; a quarter arc turned by a block reference's
        # rotation comes out a hair over 90 degrees, drawn in two Bezier pieces, not one. An
        # arc is an ellipse of ratio 1 whose major axis points at its start.
        d = entity.dxf
        ocs = entity.ocs()
        c = ocs.to_wcs(d.center)
        start = math.radians(d.start_angle)
        towards = ocs.to_wcs(ezdxf.math.Vec3(math.cos(start), math.sin(start), 0))
        return [elliptic((c.x, c.y), (d.radius * towards.x, d.radius * towards.y), 1.0, 0.0,
                         math.radians(d.end_angle - d.start_angle), d.extrusion.z)]
    p = dxfpath.make_path(entity)
    if kind == "CIRCLE":
        c = entity.ocs().to_wcs(entity.dxf.center)
        return [("circle", (c.x, c.y), entity.dxf.radius, p)]
    vertices = [(v.x, v.y) for v in p.control_vertices()]
    closed = kind in ("LWPOLYLINE", "POLYLINE", "SPLINE") and bool(entity.closed if kind != "POLYLINE" else entity.is_closed)
    return [("path", vertices, closed, p)] if vertices else []


def elliptic(centre, major, ratio, start, sweep, side):
    """An elliptic arc's primitive by centre, major axis, ratio, start parameter and sweep (taken
    modulo a full turn, a hair from none or a full one being a full one), on the side of the
    extrusion's z."""
    sweep %= 2 * math.pi
    full = sweep < 1e-9 or sweep > 2 * math.pi - 1e-9
    form = (ratio, start % (2 * math.pi), 2 * math.pi if full else sweep, 1 if side >= 0 else -1)
    return ("ellipse", centre, (major, form), EllipseCurve(centre, major, form))


class EllipseCurve:
    """An elliptic arc by centre, major axis and (ratio, start parameter, sweep, side)."""

    def __init__(self, centre, major, form):
        self.centre, self.major, self.form = centre, major, form

    def flattening(self, distance):
        ratio, start, sweep, side = self.form
        (cx, cy), (mx, my) = self.centre, self.major
        radius = math.hypot(mx, my)
        step = 2 * math.acos(max(-1.0, 1 - distance / radius)) if radius > distance else math.pi / 2
        n = min(100000, max(8, math.ceil(sweep / step)))
        points = []
        for i in range(n + 1):
            t = start + sweep * i / n
            c, s = math.cos(t), side * math.sin(t)
            points.append(ezdxf.math.Vec2(cx + mx * c - ratio * my * s, cy + my * c + ratio * mx * s))
        return points


def layer_of(entity):
    try:
        return entity.dxf.get("layer", "0")
    except ezdxf.DXFAttributeError:  # an entity ezdxf knows no layer for
        return "0"


def beyond_ezdxf(entity):
    """Numbers ezdxf's arithmetic does not carry: an extrusion whose squares overflow or vanish,
    spline weights that are not positive or as large."""
    if entity.dxf.hasattr("extrusion") and any(0 < abs(c) < 1e-150 or abs(c) > 1e150 for c in entity.dxf.extrusion):
        return True
    if entity.dxftype() == "SPLINE":
        return any(not 1e-100 < w < 1e100 for w in entity.weights)
    return False


def drawing_of(entity):
    """primitives(entity), or None where ezdxf cannot draw it (a reference to no block, a spline
    without points, coordinates that are not numbers)."""
    try:
        if beyond_ezdxf(entity):
            return None
        prims = primitives(entity)
        points = [p for kind, data, _, _ in prims for p in (data if kind == "path" else [data])]
        if all(math.isfinite(c) for p in points for c in p):
            return prims
    except Exception:  # noqa: BLE001 -- whatever ezdxf raises on a hostile entity
        pass
    return None


def shape_of(prims):
    """The structure a rigid motion keeps: kinds and vertex counts."""
    return tuple((kind, len(data) if kind == "path" else 1) for kind, data, _, _ in prims)


def moved(point, motion):
    c, s, tx, ty = motion
    return (c * point[0] - s * point[1] + tx, s * point[0] + c * point[1] + ty)


def first_point(prims):
    kind, data, _, _ = prims[0]
    return data[0] if kind == "path" else data


def same_under(source, copy, motion, tol):
    """Whether source's primitives, moved, are copy's."""
    for (kind, data, radius, _), (ckind, cdata, cradius, _) in zip(source, copy):
        if kind != ckind:
            return False
        if kind == "circle":
            if abs(radius - cradius) > tol or math.dist(moved(data, motion), cdata) > tol:
                return False
        elif kind == "ellipse":
            (major, form), (cmajor, cform) = radius, cradius
            turned = moved(major, (motion[0], motion[1], 0, 0))
            if (math.dist(moved(data, motion), cdata) > tol or math.dist(turned, cmajor) > tol
                    or any(abs(a - b) > 1e-9 for a, b in zip(form, cform))):
                return False
        elif len(data) != len(cdata) or any(math.dist(moved(p, motion), q) > tol for p, q in zip(data, cdata)):
            return False
    return True


# --- outlines and parts ---------------------------------------------------------------------

def closed_by_itself(prim):
    """A circle, a whole ellipse, a polyline or spline flagged closed: a loop whatever it touches."""
    kind, _, other, _ = prim
    return kind == "circle" or (kind == "ellipse" and other[1][2] == 2 * math.pi) or (kind == "path" and other)


def pieces_and_loops(prims, entity, flatten):
    """The loops the primitives are by themselves, and the open pieces [(points, entity)]."""
    loops, pieces = [], []
    for prim in prims:
        points = flattened(prim, flatten)
        if closed_by_itself(prim):
            if len(points) > 1 and points[0] == points[-1]:
                points = points[:-1]
            loops.append(Loop(points, [entity]))
        elif len(points) > 1:
            pieces.append((points, entity))
    return loops, pieces


def flattened(prim, flatten):
    points = [(v.x, v.y) for v in prim[3].flattening(flatten)]
    return [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]


def winding(ring, point):
    """Winding number of the closed ring around point."""
    x, y = point
    total = 0
    for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]):
        if y0 <= y < y1 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
            total += 1
        elif y1 <= y < y0 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
            total -= 1
    return total


def filled(ring):
    """The area a closed ring fills by the non-zero rule, crossing or touching itself or not."""
    if len(ring) < 3:
        return Polygon()
    simple = Polygon(ring)
    if simple.is_valid:
        return simple
    faces = polygonize(unary_union(LineString(ring + ring[:1])))
    return unary_union([f for f in faces if winding(ring, f.representative_point().coords[0]) != 0])


class Loop:
    def __init__(self, points, entities):
        self.points = points
        self.entities = entities
        self.area = filled(points)
        length = sum(math.dist(a, b) for a, b in zip(points, points[1:] + points[:1]))
        # On average thinner than 1/10,000 of its length: drawn there and back, no area.
        self.has_area = length > 0 and 2 * self.area.area / length > length / 10000

    def line(self):
        return LineString(self.points + self.points[:1]) if len(self.points) > 1 else Point(self.points[0])


class Part:
    """The entities drawing a part's outlines (indices into the list grouped), its material and
    its lines (loops enclosing no area)."""

    def __init__(self, outline_entities, outlines, line_loops):
        self.outline_entities = frozenset(outline_entities)
        material = Polygon()
        for o in outlines:
            material = material.symmetric_difference(o)
        self.material = material
        self.line_loops = line_loops

    def geometry(self):
        lines = [loop.line() for loop in self.line_loops]
        return unary_union([self.material] + lines) if lines else self.material


def chains(pieces, join):
    """Open pieces [(points, entity)] joined end to end into closed loops; the rest stay open.

    Ends within the join tolerance of each other, directly or through other ends, are one
    node: the order in which a reader met them does not matter then, and a piece shorter than
    the tolerance joins what it touches. Each loop is a walk that comes back to its node;
    where every node has an even number of ends the pieces are all loops, however they were
    paired at nodes where several meet."""
    cell = max(join, 1e-12)
    ends = [p for points, _ in pieces for p in (points[0], points[-1])]
    parent = list(range(len(ends)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    grid = {}
    for i, p in enumerate(ends):
        kx, ky = math.floor(p[0] / cell), math.floor(p[1] / cell)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for j in grid.get((kx + dx, ky + dy), ()):
                    if math.dist(ends[j], p) <= join:
                        parent[root(i)] = root(j)
        grid.setdefault((kx, ky), []).append(i)
    node = [root(i) for i in range(len(ends))]
    at = {}  # node: [(piece, which end)]
    for i in range(len(pieces)):
        at.setdefault(node[2 * i], []).append((i, 0))
        at.setdefault(node[2 * i + 1], []).append((i, 1))
    # A piece whose ends are one node is a loop by itself (shorter than the tolerance, or drawn
    # back to its start), never a step of another walk.
    used = [node[2 * i] == node[2 * i + 1] for i in range(len(pieces))]
    loops = [Loop(points[:-1], [entity]) for i, (points, entity) in enumerate(pieces) if used[i]]
    open_chains = []
    for first in range(len(pieces)):
        if used[first]:
            continue
        start = node[2 * first]
        points, entities, here, piece, which = [], [], start, first, 0
        while True:
            used[piece] = True
            more = pieces[piece][0] if which == 0 else pieces[piece][0][::-1]
            points += more if not points else more[1:]
            entities.append(pieces[piece][1])
            here = node[2 * piece + 1 - which]
            if here == start:
                break
            step = next(((i, w) for i, w in at[here] if not used[i]), None)
            if step is None:
                break
            piece, which = step
        if here == start:
            loops.append(Loop(points[:-1], entities))
        else:
            open_chains.append(entities)
    return loops, open_chains


def outline_parts(loops, flatten):
    """Loops grouped by containment into parts; no-area loops go to the part whose outline holds
    them. Returns the parts and the no-area loops no outline holds.

    A loop inside another and touching it (a circle touching its outline from within) is inside
    it: both are flattened with their vertices on the curve, so near the touch the outer one's
    chords may cut up to flatten inside the inner one's vertices. One drawn across another by
    less than that (LibreCAD's rings 0.003 mm over their outline) is inside it alike, in the
    source as in the copies."""
    area = sorted((l for l in loops if l.has_area), key=lambda l: -l.area.area)
    parent, depth = [-1] * len(area), [0] * len(area)
    reach = [l.area.buffer(flatten * (1 + 1e-6)) for l in area]
    for i, loop in enumerate(area):
        for j in range(i - 1, -1, -1):
            if area[j].area.area > loop.area.area and reach[j].contains(loop.area):
                parent[i], depth[i] = j, depth[j] + 1
                break
    owner = [i if depth[i] % 2 == 0 else parent[i] for i in range(len(area))]
    members = {i: [] for i in range(len(area)) if depth[i] % 2 == 0}
    for i in range(len(area)):
        members[owner[i]].append(area[i])
    loose, reach = [], None
    for loop in loops:
        if loop.has_area:
            continue
        probe = Point(loop.points[0])
        reach = reach or [a.area.buffer(1e-9) for a in area]
        holders = [j for j in range(len(area)) if reach[j].contains(probe)]
        if not holders:
            loose.append(loop)
            continue
        holder = owner[min(holders, key=lambda j: area[j].area.area)]
        members[holder].append(loop)
    parts = []
    for i, group in members.items():
        parts.append(Part([e for loop in group if loop.has_area for e in loop.entities],
                          [loop.area for loop in group if loop.has_area], [loop for loop in group if not loop.has_area]))
    return parts, loose


def group_parts(entities, indices, prims, join, flatten, by_layer):
    """Parts of entities[indices]: each block reference alone, the rest by outlines (per layer
    when by_layer). Returns parts, open chains (entity index lists) and the loops enclosing no
    area that no outline holds."""
    parts, open_chains, loose = [], [], []
    layers = {}
    for i in indices:
        if entities[i].dxftype() == "INSERT":
            loops, pieces = pieces_and_loops(prims[i], i, flatten)
            loops += chains(pieces, join)[0]
            outlines = [l.area for l in loops if l.has_area]
            if outlines:
                parts.append(Part([i], outlines, [l for l in loops if not l.has_area]))
            continue
        layer = layer_of(entities[i]) if by_layer else ""
        layers.setdefault(layer, []).append(i)
    for layer_indices in layers.values():
        closed, pieces = [], []
        for i in layer_indices:
            more_loops, more_pieces = pieces_and_loops(prims[i], i, flatten)
            closed += more_loops
            pieces += more_pieces
        loops, chains_open = chains(pieces, join)
        layer_parts, layer_loose = outline_parts(closed + loops, flatten)
        parts += layer_parts
        open_chains += chains_open
        loose += layer_loose
    return parts, open_chains, loose


# --- the check --------------------------------------------------------------------------------

def is_frame(entity, scale, width, height, tol):
    if entity.dxftype() not in ("LWPOLYLINE", "POLYLINE") or not entity.is_closed:
        return False
    points = [(p[0] * scale, p[1] * scale) for p in (entity.get_points("xy") if entity.dxftype() == "LWPOLYLINE"
                                                      else [v.dxf.location for v in entity.vertices])]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    box = (max(xs) - min(xs), max(ys) - min(ys))
    return (abs(box[0] - width) <= tol and abs(box[1] - height) <= tol and
            abs(Polygon(points).area - width * height) <= tol * (width + height))


def result_copies(doc, layer, args):
    """The sheet frames' boxes, the other entities of the result layer with their primitives, the
    copies they make, the lines no copy's outline holds and the faults found on the way; a text
    when there is no frame."""
    scale = units_to_mm(doc)
    join, flatten = args.join_tolerance / scale, args.flatten / scale
    result = [e for e in doc.modelspace() if layer_of(e) == layer]
    frames = [e for e in result if is_frame(e, scale, args.width, args.height, 1e-3)]
    if not frames:
        return "the result layer has no sheet frame of %g x %g mm" % (args.width, args.height)
    boxes = []
    for frame in frames:
        points = frame.get_points("xy") if frame.dxftype() == "LWPOLYLINE" else [v.dxf.location for v in frame.vertices]
        boxes.append((min(p[0] for p in points), min(p[1] for p in points), max(p[0] for p in points),
                      max(p[1] for p in points)))
    faults = ["sheet frames %d and %d overlap" % (n + 1, m + 1) for n, a in enumerate(boxes)
              for m, b in enumerate(boxes) if m > n and a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]]
    entities = [e for e in result if not any(e is f for f in frames)]
    prims = [drawing_of(e) for e in entities]
    for e, p in zip(entities, prims):
        if p is None:
            raise Unjudged("ezdxf cannot draw the copied %s" % e.dxftype())
    faults += ["the result layer holds a %s that is no copy of a shape" % e.dxftype()
               for e, p in zip(entities, prims) if not p]
    drawn = [i for i, p in enumerate(prims) if p]
    copies, open_chains, loose = group_parts(entities, drawn, prims, join, flatten, False)
    faults += ["an open chain of %d entities among the copies" % len(chain) for chain in open_chains]
    return boxes, entities, prims, copies, loose, faults


def result_layer(doc):
    """The one result layer's name; raises Problem when there is not exactly one."""
    names = [l.dxf.name for l in doc.layers if l.dxf.name.startswith(RESULT_PREFIX)]
    names += sorted({layer_of(e) for e in doc.modelspace() if layer_of(e).startswith(RESULT_PREFIX)} - set(names))
    if len(names) != 1:
        raise Problem("%d result layers" % len(names))
    return names[0]


def read_pair(source, nested):
    """Both files by ezdxf's strict reader; where the source breaks its rules (LibreCAD's parts
    library has such files), both by its recovering reader."""
    if not os.path.isfile(source):
        raise Problem("no source %s" % source)
    if extrusion_by_z_alone(source):
        raise Unjudged("the source gives an extrusion by its group 230 alone, which ezdxf does not read")
    try:
        before = ezdxf.readfile(source)
    except Exception as error:  # noqa: BLE001 -- whatever ezdxf raises on a hostile file
        if "coordinate" in str(error):  # a point without its y: its recovering reader guesses
            raise Unjudged("ezdxf reads a point of the source only in part: %s" % error)
        try:
            before = recover.readfile(source)[0]
        except Exception as error:  # noqa: BLE001
            raise Unjudged("ezdxf cannot read the source: %s" % error)
        try:
            return before, recover.readfile(nested)[0]
        except Exception as error:  # noqa: BLE001
            raise Unjudged("ezdxf reads the source only by recovering it, and the written file not: %s" % error)
    try:
        return before, ezdxf.readfile(nested)
    except Exception as error:  # noqa: BLE001
        raise Problem("cannot read the written file: %s" % error)


def extrusion_by_z_alone(path):
    """Whether an entity of the file has group 230 without 210 (x and y of 0 left out)."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    x = False
    for code, _ in zip(lines[0::2], lines[1::2]):
        code = code.strip()
        if code == "0":
            x = False
        elif code == "210":
            x = True
        elif code == "230" and not x:
            return True
    return False


def check(args):
    """(copies, problems) for args.source and args.nested; raises Problem when it cannot begin."""
    before, after = read_pair(args.source, args.nested)
    problems = []
    scale = units_to_mm(before)
    tol = 1e-3 / scale
    join = args.join_tolerance / scale
    flatten = args.flatten / scale
    slack = (2 * args.tolerance + 2 * args.flatten + 1e-6) / scale

    if not any(drawing_of(e) for e in before.modelspace()):
        raise Unjudged("ezdxf reads no shape in the source")
    later = sorted({e.dxftype() for e in before.modelspace()} & {"LWPOLYLINE", "ELLIPSE", "SPLINE"})
    if before.dxfversion <= "AC1009" and later:
        # Read as R12 (no $ACADVER), such entities lose groups ezdxf places by later versions' rules.
        raise Unjudged("ezdxf reads the source as R12, which has no %s" % ", ".join(later))
    layer = result_layer(after)

    original = list(before.modelspace())
    kept = [e for e in after.modelspace() if layer_of(e) != layer]
    if [e.dxftype() for e in kept] != [e.dxftype() for e in original]:
        problems.append("the source's entities changed: %d of %d kept" % (len(kept), len(original)))
    else:
        # Where a file's handles are missing or not handles, ezdxf gives its own on reading,
        # numbered anew in each file.
        own = {"handle", "owner"}

        def attributes(entity):
            return {k: v for k, v in entity.dxf.all_existing_dxf_attribs().items() if k not in own}

        for n, (a, b) in enumerate(zip(kept, original)):
            pa, pb = drawing_of(a) or [], drawing_of(b) or []
            if (attributes(a) != attributes(b) or shape_of(pa) != shape_of(pb)
                    or not same_under(pb, pa, (1, 0, 0, 0), 0)):
                problems.append("source entity %d (%s) changed" % (n + 1, a.dxftype()))

    found = result_copies(after, layer, args)
    if isinstance(found, str):
        problems.append(found)
        return [], problems
    boxes, entities, prims, copies, loose, faults = found
    problems += faults

    # Each copy: a rigid motion of source entities, those making one part of the source.
    source_entities = [e for e in original if e.dxftype() == "INSERT" or e.dxftype() in SHAPES]
    source_prims = [drawing_of(e) or [] for e in source_entities]
    index = Sources(source_prims, tol)
    # Each copy's motion comes from the entities drawing its outlines; parts may be alike, and a
    # copy takes one that no copy before it took.
    matched, motions, alternatives, taken = [], {}, {}, Taken(args.copies)
    for n, copy in enumerate(copies):
        ordered = sorted(copy.outline_entities)
        found = find_motion(ordered, prims, index, args.rotation, tol, taken)
        if found is None:
            if find_motion(ordered, prims, index, args.rotation, tol, set()) is not None:
                problems.append("copy %d is one copy of a part too many" % (n + 1))
            else:
                problems.append("copy %d is not a part of the source turned by a multiple of %g degrees and moved"
                                % (n + 1, args.rotation))
            continue
        motions[n], found = found
        # A part alike under some turns matches its outlines under each: its lines tell which.
        same = set(found)
        alternatives[n] = [m for m, hits in find_motion(ordered, prims, index, args.rotation, tol, taken,
                                                        every=True) if set(hits) == same]
        taken.update(found)
        matched.append((n, frozenset(found)))
    # A line goes with the copy whose motion makes it a source line: where copies lie in one
    # another's holes, which outline holds it says little. Where the motions of several copies
    # do (copies in their places of the source), it goes with the nearest of them; alike marks
    # on alike parts may pair up either way, so a source line another copy took will do when
    # no other does.
    lines = [loop for copy in copies for loop in copy.line_loops] + loose
    for copy in copies:
        copy.line_loops = []
    for loop in lines:
        line, owner = loop.line(), None
        for used in (taken, set()):
            owners = [(copies[n].material.distance(line), n, k, hits) for n in motions
                      for k, motion in enumerate(alternatives[n])
                      for hits in [match_under(sorted(loop.entities), prims, index, motion, tol, used)]
                      if hits is not None]
            if owners:
                _, owner, k, hits = min(owners, key=lambda o: o[:3])
                motions[owner] = alternatives[owner][k]
                alternatives[owner] = [motions[owner]]  # its other lines move alike
                break
        if owner is None:
            problems.append("a line of %d entities is no line of a part moved with its copy" % len(loop.entities))
            continue
        taken.update(hits)
        copies[owner].line_loops.append(loop)
    # The parts of the source entities the copies' outlines are, read alone: a line touching an
    # outline would change how its chain is walked.
    outlines_taken = sorted(set().union(*(m for _, m in matched)))
    # Where those entities do not all close in the source (ends a hair either side of the join
    # tolerance, as in lettering drawn in strokes shorter than it), this reading cannot tell.
    source_parts, source_open, _ = group_parts(source_entities, outlines_taken, source_prims, join, flatten, True)
    # A source entity drawn twice over (an edge two outlines share, each drawn in full) is either
    # of its twins: which one a copy took says nothing of the part.
    twin = {i: index.twin(i) for i in outlines_taken}
    whole = {tuple(sorted(twin[i] for i in p.outline_entities)) for p in source_parts}
    unreadable = {e for chain in source_open for e in chain}
    for n, m in matched:
        if tuple(sorted(twin[i] for i in m)) not in whole and not m & unreadable:
            problems.append("copy %d: its outlines, %d source entities, are not those of one part" % (n + 1, len(m)))

    # Outlines that touch may be read as one part (one inside another's hole and touching its
    # edge is a hole of it again, by the even-odd rule) or as several: copies moved alike that
    # touch, as they did in the source, are taken together.
    together = list(range(len(copies)))
    for n in motions:
        for m in motions:
            if (m > n and together[m] == m and same_motion(motions[n], motions[m], tol)
                    and copies[n].material.distance(copies[m].material) <= tol):
                together[m] = together[n]
    for m, n in enumerate(together):
        if n != m:
            while together[n] != n:
                n = together[n]
            copies[n].material = copies[n].material.union(copies[m].material)
            copies[n].line_loops += copies[m].line_loops
    copies = [c for m, c in enumerate(copies) if together[m] == m]

    # On the sheet, apart.
    geometries = [c.geometry() for c in copies]
    for n, g in enumerate(geometries):
        if g.is_empty:
            continue
        x0, y0, x1, y1 = g.bounds
        inset = args.border / scale - slack
        if not any(x0 >= f[0] + inset and y0 >= f[1] + inset and x1 <= f[2] - inset and y1 <= f[3] - inset for f in boxes):
            problems.append("copy %d is not %g mm inside the edge of a sheet" % (n + 1, args.border))
    limit = args.gap / scale - slack
    for n, g in enumerate(geometries):
        for m in range(n + 1, len(geometries)):
            h = geometries[m]
            if g.is_empty or h.is_empty:
                continue
            a, b = g.bounds, h.bounds
            if a[0] - b[2] >= limit or b[0] - a[2] >= limit or a[1] - b[3] >= limit or b[1] - a[3] >= limit:
                continue
            overlap = copies[n].material.intersection(copies[m].material).area
            if overlap > slack * slack:
                problems.append("copies %d and %d overlap (%.4g mm²)" % (n + 1, m + 1, overlap * scale * scale))
                continue
            distance = g.distance(h)
            if distance < limit:
                problems.append("copies %d and %d are %.4f mm apart, less than the gap of %g mm"
                                % (n + 1, m + 1, distance * scale, args.gap))
    return copies, problems


def same_motion(a, b, tol):
    return a[:2] == b[:2] and abs(a[2] - b[2]) <= tol and abs(a[3] - b[3]) <= tol


class Taken:
    """Source entities copied as often as a part may be: `in` says so."""

    def __init__(self, limit):
        self.limit, self.count = limit, {}

    def __contains__(self, entity):
        return self.count.get(entity, 0) >= self.limit

    def update(self, entities):
        for e in entities:
            self.count[e] = self.count.get(e, 0) + 1


class Sources:
    """Source entities' primitives, found by their shape, and by shape and where they start."""

    def __init__(self, prims, tol):
        self.prims, self.cell = prims, 4 * tol
        self.by_shape, self.spots = {}, {}
        for i, p in enumerate(prims):
            if p:
                self.by_shape.setdefault(shape_of(p), []).append(i)
                self.spots.setdefault((shape_of(p),) + self.key(first_point(p)), []).append(i)

    def key(self, point):
        return math.floor(point[0] / self.cell), math.floor(point[1] / self.cell)

    def twin(self, i):
        """The first source entity drawing exactly what entity i draws."""
        p = self.prims[i]
        return min(k for k in self.near(shape_of(p), first_point(p)) if same_under(self.prims[k], p, (1, 0, 0, 0), 0))

    def near(self, shape, point):
        """Those of shape starting within a cell of point."""
        kx, ky = self.key(point)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                yield from self.spots.get((shape, kx + dx, ky + dy), ())


def find_motion(copy_entities, copy_prims, index, step, tol, taken, every=False):
    """The rotation by a multiple of step and translation that map source entities (of index, a
    Sources), none of them in taken, onto copy_entities, with those source entities; None if
    there are none. With every, all such motions as a list, each with its source entities."""
    found = []
    first = copy_prims[copy_entities[0]]
    anchor = first_point(first)
    for candidate in index.by_shape.get(shape_of(first), ()):
        if candidate in taken:
            continue
        start = first_point(index.prims[candidate])
        for k in range(max(1, int(round(360 / step)))):
            angle = math.radians(k * step)
            c, s = round(math.cos(angle), 15), round(math.sin(angle), 15)
            motion = (c, s, anchor[0] - (c * start[0] - s * start[1]), anchor[1] - (s * start[0] + c * start[1]))
            if not same_under(index.prims[candidate], first, motion, tol):
                continue
            matched = match_under(copy_entities, copy_prims, index, motion, tol, taken)
            if matched is not None:
                if not every:
                    return motion, matched
                found.append((motion, matched))
    return found if every else None


def match_under(copy_entities, copy_prims, index, motion, tol, taken):
    """Source entities, one for each of copy_entities and none in taken, that motion maps onto
    them; None when one has none."""
    c, s, tx, ty = motion
    matched = []
    for e in copy_entities:
        target = copy_prims[e]
        x, y = first_point(target)
        start = (c * (x - tx) + s * (y - ty), -s * (x - tx) + c * (y - ty))  # where its source starts
        hit = next((k for k in index.near(shape_of(target), start)
                    if k not in matched and k not in taken and same_under(index.prims[k], target, motion, tol)), None)
        if hit is None:
            return None
        matched.append(hit)
    return matched


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("source")
    parser.add_argument("nested")
    parser.add_argument("--width", type=float, required=True)
    parser.add_argument("--height", type=float, required=True)
    parser.add_argument("--gap", type=float, required=True)
    parser.add_argument("--border", type=float, required=True)
    parser.add_argument("--rotation", type=float, default=90, help="the rotation step, degrees")
    parser.add_argument("--copies", type=int, default=1, help="how many copies of a part the layout may hold")
    parser.add_argument("--tolerance", type=float, default=0.1, help="the program's flattening tolerance, mm")
    parser.add_argument("--flatten", type=float, default=0.01, help="this checker's flattening tolerance, mm")
    parser.add_argument("--join-tolerance", type=float, default=0.01, help="chain ends this close meet, mm")
    args = parser.parse_args()
    try:
        copies, problems = check(args)
    except Problem as error:
        copies, problems = [], [str(error)]
    except Unjudged as error:
        print("UNJUDGED: %s" % error)
        return 2
    for problem in problems:
        print("FAIL: %s" % problem)
    if problems:
        return 1
    print("PASS: %d copies, each a part moved rigidly, within the border, gaps kept" % len(copies))
    return 0


if __name__ == "__main__":
    sys.exit(main())
