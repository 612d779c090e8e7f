#!/usr/bin/env python3
"""Independent check of a drawing written by `lumar nest`.

Shares no code with the program: plain Python, standard library only. It reads the written
SVG, takes the result layer (the last layer named NESTING_RESULT_...), and checks:

  * the sheet frames LEVHA_1 ... LEVHA_n (n = 1 unless --sheets allows more) are WIDTH x HEIGHT
    mm rectangles, numbered from 1 without a gap, each to the right of the one before and
    apart from it, bottoms level;
  * every copy is its source element moved rigidly: the copy's markup, with every transform
    applied and every curve flattened, is the source's outline (found in the input file by
    its id, else by its markup) turned and shifted, never mirrored or scaled, and no source
    is copied more than --copies times (once by default);
  * every copy lies on one sheet, BORDER mm inside its frame's edge;
  * no two copies overlap, and their outlines stay GAP mm apart. A copy's material is the
    union of its closed sub-paths that enclose area, each path by its fill rule; text carries
    no material;
  * a copy's lines, what a cutter follows besides the material's outline (open sub-paths and
    closed sub-paths without area: drawn out and back, a spike, a closed two-point path), lie
    on the sheet BORDER mm inside its edge and stay GAP mm from every other copy's material
    and lines. A sub-path drawn back to its start point counts as closed, Z or not.

Lengths come from the root's width, height and viewBox. Curves (cubic, quadratic, elliptic
arcs) are flattened to within --flatten mm, a path smaller than that to within 1/10,000 of its
own size so that a dot keeps its area; the program flattens to within --tolerance mm, so
distances are compared with 2 * tolerance + flatten of slack.

Exit code 0 when the layout is sound, 1 with the reasons otherwise.
"""

import argparse
import collections
import math
import re
import sys
import xml.etree.ElementTree as ET

SVG = '{http://www.w3.org/2000/svg}'
INKSCAPE_LABEL = '{http://www.inkscape.org/namespaces/inkscape}label'
XLINK_HREF = '{http://www.w3.org/1999/xlink}href'
SHAPES = ('path', 'rect', 'circle', 'ellipse', 'polygon', 'polyline', 'line')
CONTAINERS = ('g', 'a', 'svg', 'switch')

UNITS_MM = {'': 25.4 / 96, 'px': 25.4 / 96, 'pt': 25.4 / 72, 'pc': 25.4 / 6, 'mm': 1.0, 'cm': 10.0, 'in': 25.4}


class Problem(Exception):
    pass


def local(element):
    """The element's SVG name: in the SVG namespace or, as hand-written files have it, in none."""
    tag = element.tag if isinstance(element.tag, str) else ''
    if tag.startswith(SVG):
        return tag[len(SVG):]
    return None if tag.startswith('{') else tag


# ---------------------------------------------------------------- affine maps (a b c d e f)

def mul(m, n):
    a, b, c, d, e, f = m
    p, q, r, s, t, u = n
    return (a * p + c * q, b * p + d * q, a * r + c * s, b * r + d * s, a * t + c * u + e, b * t + d * u + f)


def apply(m, x, y):
    return (m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5])


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
NUMBER = r'[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?'


def numbers(text):
    return [float(v) for v in re.findall(NUMBER, text or '')]


def parse_transform(text):
    m = IDENTITY
    for name, args in re.findall(r'(matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\)', text or ''):
        v = numbers(args)
        if name == 'matrix':
            t = tuple(v[:6])
        elif name == 'translate':
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == 'scale':
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == 'rotate':
            r = math.radians(v[0])
            t = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)
            if len(v) == 3:
                t = mul(mul((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == 'skewX':
            t = (1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        else:
            t = (1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        m = mul(m, t)
    return m


def viewbox_map(box, width, height, aspect):
    sx, sy = width / box[2], height / box[3]
    words = (aspect or 'xMidYMid meet').split()
    align = words[0] if words else 'xMidYMid'
    if align == 'defer' and len(words) > 1:
        words = words[1:]
        align = words[0]
    slice_ = len(words) > 1 and words[1] == 'slice'
    dx = dy = 0.0
    if align != 'none':
        sx = sy = max(sx, sy) if slice_ else min(sx, sy)
        if 'xMid' in align:
            dx = (width - box[2] * sx) / 2
        if 'xMax' in align:
            dx = width - box[2] * sx
        if 'YMid' in align:
            dy = (height - box[3] * sy) / 2
        if 'YMax' in align:
            dy = height - box[3] * sy
    return (sx, 0, 0, sy, dx - box[0] * sx, dy - box[1] * sy)


def length_mm(text):
    m = re.fullmatch(r'\s*(' + NUMBER + r')\s*(px|pt|pc|mm|cm|in|)\s*', text or '')
    if not m:
        return None
    return float(m.group(1)) * UNITS_MM[m.group(2)]


def root_to_mm(root):
    """The map from the root's user space to millimetres (y down, as in the file)."""
    width, height = length_mm(root.get('width')), length_mm(root.get('height'))
    box = numbers(root.get('viewBox'))
    if len(box) == 4 and box[2] > 0 and box[3] > 0:
        if width is None and height is None:
            return (UNITS_MM['px'], 0, 0, UNITS_MM['px'], -box[0] * UNITS_MM['px'], -box[1] * UNITS_MM['px'])
        if width is None:
            width = height * box[2] / box[3]
        if height is None:
            height = width * box[3] / box[2]
        return viewbox_map(box, width, height, root.get('preserveAspectRatio'))
    return (UNITS_MM['px'], 0, 0, UNITS_MM['px'], 0, 0)


# ---------------------------------------------------------------- styles

def declarations(text):
    out = {}
    for item in (text or '').split(';'):
        if ':' in item:
            name, value = item.split(':', 1)
            value = value.strip()
            important = value.endswith('!important')
            out[name.strip().lower()] = (value.replace('!important', '').strip(), important)
    return out


COMPOUND = re.compile(r'([A-Za-z][\w-]*|\*)?((?:[.#][\w-]+)*)')


def parse_compound(text):
    """(type or None, ids, classes) of a compound selector such as path.a#b, or None."""
    m = COMPOUND.fullmatch(text)
    if not m or not (m.group(1) or m.group(2)):
        return None
    parts = re.findall(r'([.#])([\w-]+)', m.group(2))
    tag = m.group(1) if m.group(1) and m.group(1) != '*' else None
    return tag, [v for k, v in parts if k == '#'], [v for k, v in parts if k == '.']


class Sheet:
    """Rules of <style> elements: type, id and class selectors, compounded and joined by
    descendant or child combinators; a selector with anything else is left out."""

    def __init__(self, root):
        self.rules = []
        self.parents = {child: parent for parent in root.iter() for child in parent}
        for style in (e for e in root.iter() if local(e) == 'style'):
            text = re.sub(r'/\*.*?\*/', ' ', ''.join(style.itertext()), flags=re.S)
            text = re.sub(r'@[^{;]*(;|\{[^}]*\})', ' ', text)
            for selectors, body in re.findall(r'([^{}]+)\{([^}]*)\}', text):
                for selector in selectors.split(','):
                    # Compounds right to left, each with whether it must be the parent of the next.
                    tokens = re.findall(r'>|[^\s>]+', selector)
                    chain = []
                    for token in reversed(tokens):
                        if token == '>':
                            if not chain or chain[-1][1]:
                                chain = None
                                break
                            chain[-1] = (chain[-1][0], True)
                            continue
                        compound = parse_compound(token)
                        if compound is None:
                            chain = None
                            break
                        chain.append((compound, False))
                    if not chain or chain[-1][1]:
                        continue
                    specificity = (sum(len(c[1]) for c, _ in chain), sum(len(c[2]) for c, _ in chain),
                                   sum(1 for c, _ in chain if c[0]))
                    self.rules.append((specificity, len(self.rules), chain, declarations(body)))

    @staticmethod
    def matches_compound(compound, element):
        tag, ids, classes = compound
        own_classes = (element.get('class') or '').split()
        return ((not tag or tag == local(element)) and all(i == element.get('id') for i in ids) and
                all(c in own_classes for c in classes))

    def matches(self, chain, index, element):
        if not self.matches_compound(chain[index][0], element):
            return False
        if index + 1 == len(chain):
            return True
        # chain[index][1]: the element (right of a ">") must be a child of the next compound.
        up = self.parents.get(element)
        while up is not None:
            if self.matches(chain, index + 1, up):
                return True
            if chain[index][1]:
                return False
            up = self.parents.get(up)
        return False

    def value(self, element, name):
        best = {False: None, True: None}
        for specificity, order, chain, decls in self.rules:
            if name not in decls or not self.matches(chain, 0, element):
                continue
            value, important = decls[name]
            if best[important] is None or (specificity, order) >= best[important][0]:
                best[important] = ((specificity, order), value)
        inline = declarations(element.get('style')).get(name)
        if inline and inline[1]:
            return inline[0]
        if best[True]:
            return best[True][1]
        if inline:
            return inline[0]
        if best[False]:
            return best[False][1]
        return element.get(name)


# ---------------------------------------------------------------- geometry

def flatten_cubic(p0, p1, p2, p3, tol, out):
    # Subdivide until the control points lie within tol of the chord. The distance is to the
    # chord segment, not its line: a curve whose control point lies beyond an end along the
    # chord runs back past that end and is not flat.
    stack = [(p0, p1, p2, p3, 0)]
    while stack:
        a, b, c, d, depth = stack.pop()
        e1, e2 = point_segment(b, a, d), point_segment(c, a, d)
        if max(e1, e2) * 0.75 <= tol or depth > 18:
            out.append(d)
            continue
        ab = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        bc = ((b[0] + c[0]) / 2, (b[1] + c[1]) / 2)
        cd = ((c[0] + d[0]) / 2, (c[1] + d[1]) / 2)
        abc = ((ab[0] + bc[0]) / 2, (ab[1] + bc[1]) / 2)
        bcd = ((bc[0] + cd[0]) / 2, (bc[1] + cd[1]) / 2)
        mid = ((abc[0] + bcd[0]) / 2, (abc[1] + bcd[1]) / 2)
        stack.append((mid, bcd, cd, d, depth + 1))
        stack.append((a, ab, abc, mid, depth + 1))


def arc_points(x0, y0, rx, ry, phi, large, sweep, x, y, tol, out):
    """Endpoint arc (SVG implementation notes, F.6.5) as points after (x0, y0)."""
    if rx == 0 or ry == 0 or (x0 == x and y0 == y):
        out.append((x, y))
        return
    rx, ry = abs(rx), abs(ry)
    cp, sp = math.cos(phi), math.sin(phi)
    dx, dy = (x0 - x) / 2, (y0 - y) / 2
    x1, y1 = cp * dx + sp * dy, -sp * dx + cp * dy
    lam = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry)
    if lam > 1:
        rx, ry = rx * math.sqrt(lam), ry * math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1
    den = rx * rx * y1 * y1 + ry * ry * x1 * x1
    k = math.sqrt(max(0.0, num / den)) if den else 0.0
    if large == sweep:
        k = -k
    cx1, cy1 = k * rx * y1 / ry, -k * ry * x1 / rx
    cx, cy = cp * cx1 - sp * cy1 + (x0 + x) / 2, sp * cx1 + cp * cy1 + (y0 + y) / 2

    def angle(ux, uy, vx, vy):
        return math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)

    t1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry)
    dt = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    r = max(rx, ry)
    step = 2 * math.acos(max(-1.0, 1 - tol / r)) if tol < r else math.pi / 2
    n = max(2, int(math.ceil(abs(dt) / max(step, 1e-3))))
    for i in range(1, n + 1):
        t = t1 + dt * i / n
        ex, ey = rx * math.cos(t), ry * math.sin(t)
        out.append((cp * ex - sp * ey + cx, sp * ex + cp * ey + cy))
    out[-1] = (x, y)


def path_subpaths(d, tol):
    """Path data as [(points, closed)] in the element's user space. A path smaller than tol
    (its end and control points, every way) is flattened to within 1/10,000 of its size, so
    that a dot drawn as one or two curves keeps its area."""
    reach = [math.inf, math.inf, -math.inf, -math.inf]
    subpaths = trace_path(d, tol, reach)
    size = max(reach[2] - reach[0], reach[3] - reach[1])
    if 0 < size < tol:
        subpaths = trace_path(d, size / 1e4, [math.inf, math.inf, -math.inf, -math.inf])
    return subpaths


def drawn_back(points):
    """Whether a sub-path of more than two points ends where it starts."""
    if len(points) < 3:
        return False
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    size = max(max(xs) - min(xs), max(ys) - min(ys))
    return math.hypot(points[-1][0] - points[0][0], points[-1][1] - points[0][1]) <= 1e-9 * size + 1e-12


def trace_path(d, tol, reach):
    """path_subpaths at tolerance tol; reach grows to the box of every end and control point."""
    tokens = re.findall(r'[MmLlHhVvCcSsQqTtAaZz]|' + NUMBER, d or '')
    subpaths, points = [], None

    def grow(*pts):
        for px, py in pts:
            reach[0], reach[1] = min(reach[0], px), min(reach[1], py)
            reach[2], reach[3] = max(reach[2], px), max(reach[3], py)

    def end_open(points):
        if points is not None and len(points) > 1:
            subpaths.append((points, drawn_back(points)))
    x = y = sx = sy = 0.0
    last_cubic = last_quad = None
    i, command = 0, None

    def number():
        nonlocal i
        value = float(tokens[i])
        i += 1
        return value

    def flag():
        nonlocal i
        t = tokens[i]
        if len(t) > 1 and t[0] in '01' and t[1] != '.':  # flags written together: "a1 1 0 11 2 3"
            tokens[i] = t[1:]
            return float(t[0])
        i += 1
        return float(t)

    while i < len(tokens):
        t = tokens[i]
        if re.fullmatch('[A-Za-z]', t):
            command = t
            i += 1
            if command in 'Zz':
                if points is not None:
                    subpaths.append((points, True))
                    points = None
                x, y = sx, sy
                last_cubic = last_quad = None
                continue
        elif command is None:
            raise Problem('path data does not start with a command')
        rel = command.islower()
        c = command.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if points is None and c != 'M':
            points = [(x, y)]
        if c == 'M':
            end_open(points)
            x, y = number() + ox, number() + oy
            grow((x, y))
            sx, sy = x, y
            points = [(x, y)]
            command = 'l' if rel else 'L'
            last_cubic = last_quad = None
            continue
        if c == 'L':
            x, y = number() + ox, number() + oy
            points.append((x, y))
            grow((x, y))
            last_cubic = last_quad = None
        elif c == 'H':
            x = number() + ox
            points.append((x, y))
            grow((x, y))
            last_cubic = last_quad = None
        elif c == 'V':
            y = number() + oy
            points.append((x, y))
            grow((x, y))
            last_cubic = last_quad = None
        elif c in 'CS':
            if c == 'C':
                p1 = (number() + ox, number() + oy)
            else:
                p1 = (2 * x - last_cubic[0], 2 * y - last_cubic[1]) if last_cubic else (x, y)
            p2 = (number() + ox, number() + oy)
            p3 = (number() + ox, number() + oy)
            grow(p1, p2, p3)
            flatten_cubic((x, y), p1, p2, p3, tol, points)
            last_cubic, last_quad = p2, None
            x, y = p3
        elif c in 'QT':
            if c == 'Q':
                q = (number() + ox, number() + oy)
            else:
                q = (2 * x - last_quad[0], 2 * y - last_quad[1]) if last_quad else (x, y)
            p3 = (number() + ox, number() + oy)
            p1 = (x + 2 / 3 * (q[0] - x), y + 2 / 3 * (q[1] - y))
            p2 = (p3[0] + 2 / 3 * (q[0] - p3[0]), p3[1] + 2 / 3 * (q[1] - p3[1]))
            grow(q, p3)
            flatten_cubic((x, y), p1, p2, p3, tol, points)
            last_quad, last_cubic = q, None
            x, y = p3
        elif c == 'A':
            rx, ry, rot = number(), number(), number()
            large, sweep = flag(), flag()
            nx, ny = number() + ox, number() + oy
            grow((nx, ny), (x - rx, y - ry), (x + rx, y + ry), (nx - rx, ny - ry), (nx + rx, ny + ry))
            arc_points(x, y, rx, ry, math.radians(rot), bool(large), bool(sweep), nx, ny, tol, points)
            x, y = nx, ny
            last_cubic = last_quad = None
    end_open(points)
    return subpaths


def ellipse(cx, cy, rx, ry, tol):
    points = []
    arc_points(cx + rx, cy, rx, ry, 0, False, True, cx - rx, cy, tol, points)
    arc_points(cx - rx, cy, rx, ry, 0, False, True, cx + rx, cy, tol, points)
    return [(points, True)] if rx > 0 and ry > 0 else []


def shape_subpaths(element, kind, tol):
    def get(name, default=0.0):
        # A length with a unit is that many user units (px) of the element's space.
        m = re.fullmatch(r'\s*(' + NUMBER + r')\s*(px|pt|pc|mm|cm|in|)\s*', element.get(name) or '')
        if m:
            return float(m.group(1)) * UNITS_MM[m.group(2)] / UNITS_MM['px']
        v = numbers(element.get(name))
        return v[0] if v else default

    if kind == 'path':
        return path_subpaths(element.get('d'), tol)
    if kind == 'rect':
        x, y, w, h = get('x'), get('y'), get('width'), get('height')
        if w <= 0 or h <= 0:
            return []
        rx, ry = element.get('rx'), element.get('ry')
        rx = numbers(rx)[0] if numbers(rx) else None
        ry = numbers(ry)[0] if numbers(ry) else None
        rx = ry if rx is None else rx
        ry = rx if ry is None else ry
        rx, ry = min(rx or 0, w / 2), min(ry or 0, h / 2)
        if rx <= 0 or ry <= 0:
            return [([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], True)]
        pts = [(x + rx, y), (x + w - rx, y)]
        arc_points(x + w - rx, y, rx, ry, 0, False, True, x + w, y + ry, tol, pts)
        pts.append((x + w, y + h - ry))
        arc_points(x + w, y + h - ry, rx, ry, 0, False, True, x + w - rx, y + h, tol, pts)
        pts.append((x + rx, y + h))
        arc_points(x + rx, y + h, rx, ry, 0, False, True, x, y + h - ry, tol, pts)
        pts.append((x, y + ry))
        arc_points(x, y + ry, rx, ry, 0, False, True, x + rx, y, tol, pts)
        return [(pts, True)]
    if kind == 'circle':
        return ellipse(get('cx'), get('cy'), get('r'), get('r'), tol)
    if kind == 'ellipse':
        return ellipse(get('cx'), get('cy'), get('rx'), get('ry'), tol)
    if kind in ('polygon', 'polyline'):
        v = numbers(element.get('points'))
        pts = list(zip(v[0::2], v[1::2]))
        return [(pts, kind == 'polygon' or drawn_back(pts))] if len(pts) >= 2 else []
    if kind == 'line':
        return [([(get('x1'), get('y1')), (get('x2'), get('y2'))], False)]
    return []


# A closed sub-path thinner than this on average (twice its area over its perimeter, in mm)
# encloses no area: it is a line drawn out and back, a spike.
THIN_MM = 1e-5


def signed_area(points):
    return sum(points[i - 1][0] * p[1] - p[0] * points[i - 1][1] for i, p in enumerate(points)) / 2


def crossing_levels(points):
    """The y of every point where two edges of a ring cross (where its winding can change
    between vertices)."""
    edges = sorted(((min(points[i - 1][1], p[1]), max(points[i - 1][1], p[1]), points[i - 1], p)
                    for i, p in enumerate(points)), key=lambda edge: edge[0])
    levels = []
    for i, (y0, y1, a, b) in enumerate(edges):
        for z0, z1, c, d in edges[i + 1:]:
            if z0 > y1:
                break
            denominator = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0])
            if denominator == 0:
                continue
            t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / denominator
            u = ((c[0] - a[0]) * (b[1] - a[1]) - (c[1] - a[1]) * (b[0] - a[0])) / denominator
            if 0 < t < 1 and 0 < u < 1:
                levels.append(a[1] + t * (b[1] - a[1]))
    return levels


def filled_area(points, evenodd):
    """The area a closed ring fills by its rule, summed slab by slab between the y of its
    vertices and crossings (within a slab the crossings of a level line move linearly)."""
    spans = []
    for i, b in enumerate(points):
        a = points[i - 1]
        if a[1] != b[1]:
            spans.append((min(a[1], b[1]), max(a[1], b[1]), a, b, 1 if b[1] > a[1] else -1))
    spans.sort(key=lambda span: span[0])
    levels = sorted(set(p[1] for p in points).union(crossing_levels(points)))
    area, active, k = 0.0, [], 0
    for y0, y1 in zip(levels, levels[1:]):
        while k < len(spans) and spans[k][0] <= y0:
            active.append(spans[k])
            k += 1
        active = [span for span in active if span[1] > y0]
        middle = (y0 + y1) / 2
        crossings = sorted((a[0] + (middle - a[1]) * (b[0] - a[0]) / (b[1] - a[1]), w) for _, _, a, b, w in active)
        winding = 0
        for (x, w), (next_x, _) in zip(crossings, crossings[1:]):
            winding += w
            if (winding % 2 if evenodd else winding):
                area += (next_x - x) * (y1 - y0)
    return area


def encloses_area(points, evenodd, thin):
    """Whether a closed ring is thicker than thin on average. The signed area decides most
    rings; a figure eight's lobes cancel in it, so a ring whose signed area says thin is
    measured by its fill."""
    perimeter = sum(math.hypot(p[0] - points[i - 1][0], p[1] - points[i - 1][1]) for i, p in enumerate(points))
    if perimeter == 0:
        return False
    if 2 * abs(signed_area(points)) > thin * perimeter:
        return True
    return 2 * filled_area(points, evenodd) > thin * perimeter


def has_length(points):
    return any(p != points[0] for p in points)


class Outline:
    """One copy or source in millimetres: its material's rings and the lines a cutter follows
    besides them."""

    def __init__(self):
        self.rings = []       # (points, evenodd, path index): closed sub-paths enclosing area
        self.lines = []       # (points, closed): open sub-paths and closed ones without area
        self.sequence = []    # every flattened point in document order, for the rigidity check

    def bounds(self):
        points = [p for ring in self.rings for p in ring[0]] + [p for line in self.lines for p in line[0]]
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        return (min(xs), min(ys), max(xs), max(ys))


def collect(element, matrix, sheet, ids, tol_user, outline, evenodd, depth=0, path_index=None):
    """Walks element (already placed by matrix) into outline."""
    if depth > 64:
        raise Problem('nesting too deep')
    kind = local(element)
    if kind is None or sheet.value(element, 'display') == 'none':
        return
    rule = sheet.value(element, 'fill-rule')
    if rule in ('evenodd', 'nonzero'):
        evenodd = rule == 'evenodd'
    m = mul(matrix, parse_transform(element.get('transform')))
    if kind in CONTAINERS:
        for child in element:
            collect(child, m, sheet, ids, tol_user, outline, evenodd, depth + 1)
    elif kind == 'use':
        href = element.get('href') or element.get(XLINK_HREF) or ''
        target = ids.get(href[1:]) if href.startswith('#') else None
        if target is None:
            return
        x, y = numbers(element.get('x')) or [0.0], numbers(element.get('y')) or [0.0]
        inner = mul(m, (1, 0, 0, 1, x[0], y[0]))
        if local(target) == 'symbol':
            box = numbers(target.get('viewBox'))
            if len(box) == 4:
                w = numbers(element.get('width')) or numbers(target.get('width')) or [box[2]]
                h = numbers(element.get('height')) or numbers(target.get('height')) or [box[3]]
                inner = mul(inner, viewbox_map(box, w[0], h[0], target.get('preserveAspectRatio')))
            for child in target:
                collect(child, inner, sheet, ids, tol_user, outline, evenodd, depth + 1)
        else:
            collect(target, inner, sheet, ids, tol_user, outline, evenodd, depth + 1)
    elif kind in SHAPES:
        # Rounded, so that a copy and its source (same scale, other rotation) flatten alike.
        scale = float('%.6g' % (math.sqrt(abs(m[0] * m[3] - m[1] * m[2])) or 1.0))
        index = len(outline.rings) if path_index is None else path_index
        for points, closed in shape_subpaths(element, kind, tol_user / scale):
            placed = [apply(m, px, py) for px, py in points]
            outline.sequence.extend(placed)
            if closed and len(placed) >= 3 and encloses_area(placed, evenodd, THIN_MM):
                outline.rings.append((placed, evenodd, index))
            elif has_length(placed):
                outline.lines.append((placed + [placed[0]] if closed else placed, closed))


# ---------------------------------------------------------------- measures

def point_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = dx * dx + dy * dy
    t = 0.0 if n == 0 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / n))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def segments_cross(a, b, c, d):
    def orient(p, q, r):
        v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        return (v > 0) - (v < 0)
    return orient(a, b, c) * orient(a, b, d) < 0 and orient(c, d, a) * orient(c, d, b) < 0


def segment_distance(a, b, c, d):
    if segments_cross(a, b, c, d):
        return 0.0
    return min(point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b), point_segment(d, a, b))


def edges(outline):
    """The segments of the material's outline."""
    for points, _, _ in outline.rings:
        for i in range(len(points)):
            yield points[i], points[(i + 1) % len(points)]


def line_segments(outline):
    for points, _ in outline.lines:
        yield from zip(points, points[1:])


def everything_cut(outline):
    return list(edges(outline)) + list(line_segments(outline))


def inside_material(p, outline):
    """Whether p lies in the copy's material: inside any path's fill by its rule."""
    paths = {}
    for points, evenodd, index in outline.rings:
        winding = 0
        for i in range(len(points)):
            a, b = points[i], points[(i + 1) % len(points)]
            if a[1] <= p[1] < b[1] and (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]) > 0:
                winding += 1
            elif b[1] <= p[1] < a[1] and (b[0] - a[0]) * (p[1] - a[1]) - (p[0] - a[0]) * (b[1] - a[1]) < 0:
                winding -= 1
        total = paths.setdefault(index, [evenodd, 0])
        total[1] += winding
    return any((w % 2 != 0) if evenodd else w != 0 for evenodd, w in paths.values())


def closest_approach(one, two, limit):
    """The smallest distance between two lists of segments, or limit when it is larger."""
    cell = max(limit, 1e-3)
    grid = {}
    for a, b in two:
        for gx in range(int(math.floor(min(a[0], b[0]) / cell)), int(math.floor(max(a[0], b[0]) / cell)) + 1):
            for gy in range(int(math.floor(min(a[1], b[1]) / cell)), int(math.floor(max(a[1], b[1]) / cell)) + 1):
                grid.setdefault((gx, gy), []).append((a, b))
    best = limit
    for a, b in one:
        seen = set()
        for gx in range(int(math.floor((min(a[0], b[0]) - limit) / cell)),
                        int(math.floor((max(a[0], b[0]) + limit) / cell)) + 1):
            for gy in range(int(math.floor((min(a[1], b[1]) - limit) / cell)),
                            int(math.floor((max(a[1], b[1]) + limit) / cell)) + 1):
                for edge in grid.get((gx, gy), ()):
                    if id(edge) in seen:
                        continue
                    seen.add(id(edge))
                    best = min(best, segment_distance(a, b, edge[0], edge[1]))
    return best


def rigid_residual(source, copy):
    """Largest distance after the best rotation and shift of source onto copy; inf when mirrored."""
    n = len(source)
    if n != len(copy) or n == 0:
        return math.inf
    sx = sum(p[0] for p in source) / n
    sy = sum(p[1] for p in source) / n
    cx = sum(p[0] for p in copy) / n
    cy = sum(p[1] for p in copy) / n
    dot = cross = 0.0
    for (px, py), (qx, qy) in zip(source, copy):
        px, py, qx, qy = px - sx, py - sy, qx - cx, qy - cy
        dot += px * qx + py * qy
        cross += px * qy - py * qx
    angle = math.atan2(cross, dot)
    c, s = math.cos(angle), math.sin(angle)
    worst = 0.0
    for (px, py), (qx, qy) in zip(source, copy):
        px, py = px - sx, py - sy
        worst = max(worst, math.hypot(c * px - s * py + cx - qx, s * px + c * py + cy - qy))
    return worst


# ---------------------------------------------------------------- the check

# A reference to an id the writer renamed apart in the copy ("#a-k1", "url(#a-k1)").
RENAMED_REFERENCE = re.compile(r'(#[^\s()"\';,]+?)-k\d+(?:-\d+)?(?=$|[\s()"\';,])')


# A copy's source without an id is found by its markup, less what the writer may change: its
# id and label, and its style, which also carries what the style sheets gave the source.
def element_markup(element, skip=('id', INKSCAPE_LABEL, 'style')):
    attributes = tuple(sorted((k, RENAMED_REFERENCE.sub(r'\1', v)) for k, v in element.attrib.items() if k not in skip))
    return (element.tag, attributes, tuple(element_markup(child, skip) for child in element))


def ancestors_matrix(element, parents, root):
    m = IDENTITY
    node = parents.get(element)
    chain = []
    while node is not None and node is not root:
        chain.append(node)
        node = parents.get(node)
    for node in reversed(chain):
        m = mul(m, parse_transform(node.get('transform')))
    return m


def check(args):
    """[(name, outline in mm, bounds)] of the copies, and the problems found."""
    copies_allowed = getattr(args, 'copies', 1)
    sheets_allowed = getattr(args, 'sheets', 1)
    problems = []
    source_root = ET.parse(args.source).getroot()
    nested_root = ET.parse(args.nested).getroot()
    to_mm = root_to_mm(nested_root)
    if root_to_mm(source_root) != to_mm:
        problems.append('the written file changed the root viewport')
    scale = math.sqrt(abs(to_mm[0] * to_mm[3] - to_mm[1] * to_mm[2]))
    tol_user = args.flatten / scale
    slack = 2 * args.tolerance + 2 * args.flatten + 1e-6

    layers = [g for g in nested_root if local(g) == 'g' and (g.get(INKSCAPE_LABEL) or '').startswith('NESTING_RESULT_')]
    if not layers:
        raise Problem('no result layer')
    layer = layers[-1]
    def frame_number(e):
        match = re.fullmatch(r'LEVHA_(\d+)', e.get(INKSCAPE_LABEL) or e.get('id') or '')
        return int(match.group(1)) if match else None

    frames = sorted((e for e in layer if frame_number(e) is not None), key=frame_number)
    numbers = [frame_number(e) for e in frames]
    if not frames or numbers != list(range(1, len(frames) + 1)) or len(frames) > sheets_allowed:
        raise Problem('the result layer has sheet frames %s (at most %d allowed)' % (numbers, sheets_allowed))
    frame_sheet = Sheet(nested_root)
    sheets = []
    for number, element in zip(numbers, frames):
        frame = Outline()
        collect(element, to_mm, frame_sheet, {}, tol_user, frame, False)
        fx0, fy0, fx1, fy1 = frame.bounds()
        if abs(fx1 - fx0 - args.width) > 1e-3 or abs(fy1 - fy0 - args.height) > 1e-3:
            problems.append('sheet frame %d is %.4f x %.4f mm, not %g x %g' %
                            (number, fx1 - fx0, fy1 - fy0, args.width, args.height))
        if sheets and not (fx0 > sheets[-1][2] + 1e-6 and abs(fy1 - sheets[-1][3]) < 1e-3):
            problems.append('sheet frame %d is not to the right of frame %d, level with it' % (number, number - 1))
        sheets.append((fx0, fy0, fx1, fy1))
    frame_elements = set(id(e) for e in frames)

    source_ids = {}  # a reference goes to the first element of its id, as in browsers
    for e in source_root.iter():
        if e.get('id'):
            source_ids.setdefault(e.get('id'), e)
    # Ids the source holds more than once (files do) name no one element: such copies are found
    # by their markup like those without an id.
    id_counts = collections.Counter(e.get('id') for e in source_root.iter() if e.get('id'))
    unique_ids = {key: e for key, e in source_ids.items() if id_counts[key] == 1}
    nested_ids = {e.get('id'): e for e in nested_root.iter() if e.get('id')}
    source_parents = {child: parent for parent in source_root.iter() for child in parent}
    source_sheet = Sheet(source_root)
    candidates = {}
    for e in source_root.iter():
        candidates.setdefault(element_markup(e), []).append(e)

    copies, used = [], collections.Counter()
    for number, wrapper in enumerate(e for e in layer if id(e) not in frame_elements):
        name = wrapper.get(INKSCAPE_LABEL) or 'copy %d' % (number + 1)
        inner = list(wrapper)
        if local(wrapper) != 'g' or len(inner) != 1:
            problems.append('%s: not one copied element under a transform' % name)
            continue
        element = inner[0]
        source = None
        label = element.get(INKSCAPE_LABEL)
        renamed = re.fullmatch(r'(.*)-k\d+(?:-\d+)?', element.get('id') or '')
        if renamed and renamed.group(1) in unique_ids:
            source = unique_ids[renamed.group(1)]
        elif label in unique_ids and element.get('id') is not None:
            source = unique_ids[label]
        else:
            found = candidates.get(element_markup(element), [])
            source = next((e for e in found if used[id(e)] < copies_allowed), None)
        if source is None:
            problems.append('%s: no source element for the copy' % name)
            continue
        if used[id(source)] >= copies_allowed:
            problems.append('%s: its source is copied %s' %
                            (name, 'twice' if copies_allowed == 1 else 'more than %d times' % copies_allowed))
        used[id(source)] += 1

        # The copy's style comes from its wrapper (the properties it inherited) and itself.
        evenodd = frame_sheet.value(wrapper, 'fill-rule') == 'evenodd'
        copy = Outline()
        collect(element, mul(to_mm, parse_transform(wrapper.get('transform'))), frame_sheet, nested_ids, tol_user,
                copy, evenodd)
        original = Outline()
        inherited = False
        node = source_parents.get(source)
        while node is not None:
            rule = source_sheet.value(node, 'fill-rule')
            if rule in ('evenodd', 'nonzero'):
                inherited = rule == 'evenodd'
                break
            node = source_parents.get(node)
        collect(source, mul(to_mm, ancestors_matrix(source, source_parents, source_root)), source_sheet, source_ids,
                tol_user, original, inherited)
        if not copy.rings and not any(closed for _, closed in copy.lines):
            problems.append('%s: the copy has no closed outline' % name)
            continue
        residual = rigid_residual(original.sequence, copy.sequence)
        if residual > 1e-4:
            problems.append('%s: not its source moved rigidly (residual %.3g mm)' % (name, residual))
        if [(len(r[0]), r[1]) for r in original.rings] != [(len(r[0]), r[1]) for r in copy.rings]:
            problems.append('%s: its rings differ from its source\'s' % name)
        if [(len(line[0]), line[1]) for line in original.lines] != [(len(line[0]), line[1]) for line in copy.lines]:
            problems.append('%s: its lines differ from its source\'s' % name)
        copies.append((name, copy, copy.bounds()))

    for name, copy, (x0, y0, x1, y1) in copies:
        # The sheet whose frame the copy's bounds meet; it must lie inside that one.
        inside = [(fx0, fy0, fx1, fy1) for fx0, fy0, fx1, fy1 in sheets
                  if x1 >= fx0 and x0 <= fx1 and y1 >= fy0 and y0 <= fy1]
        if not inside:
            problems.append('%s: on no sheet, past the sheet edge' % name)
            continue
        if len(inside) > 1:
            problems.append('%s: on %d sheet frames, not on one' % (name, len(inside)))
            continue
        fx0, fy0, fx1, fy1 = inside[0]
        if (x0 < fx0 + args.border - slack or y0 < fy0 + args.border - slack or
                x1 > fx1 - args.border + slack or y1 > fy1 - args.border + slack):
            problems.append('%s: closer than %g mm to the sheet edge' % (name, args.border))

    limit = args.gap - slack
    for i in range(len(copies)):
        name_i, one, box_i = copies[i]
        for j in range(i + 1, len(copies)):
            name_j, two, box_j = copies[j]
            if (box_i[0] > box_j[2] + args.gap or box_j[0] > box_i[2] + args.gap or
                    box_i[1] > box_j[3] + args.gap or box_j[1] > box_i[3] + args.gap):
                continue
            distance = closest_approach(list(edges(one)), list(edges(two)), max(limit, 1e-9))
            if distance < limit:
                problems.append('%s and %s: outlines %.4f mm apart (gap %g)' % (name_i, name_j, distance, args.gap))
                continue
            # Apart outlines overlap only when one lies inside the other's material.
            if any(inside_material(ring[0][0], two) for ring in one.rings) or \
                    any(inside_material(ring[0][0], one) for ring in two.rings):
                problems.append('%s and %s: one lies inside the other' % (name_i, name_j))
                continue
            problems.extend(line_problems(name_i, one, name_j, two, limit, args.gap))
    return copies, problems


def line_problems(name_i, one, name_j, two, limit, gap):
    """Where one copy's lines come within limit of the other's material or lines, or lie in its
    material; the copies' outlines are known to be apart."""
    problems = []
    for name, own, other_name, other in ((name_i, one, name_j, two), (name_j, two, name_i, one)):
        if not own.lines:
            continue
        # Line against line is measured once, from the first copy's side.
        against = everything_cut(other) if own is one else list(edges(other))
        distance = closest_approach(list(line_segments(own)), against, max(limit, 1e-9))
        if distance < limit:
            problems.append('%s: its lines %.4f mm from %s (gap %g)' % (name, distance, other_name, gap))
        elif any(inside_material(points[0], other) for points, _ in own.lines):
            problems.append('%s: its lines lie inside %s' % (name, other_name))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('source')
    parser.add_argument('nested')
    parser.add_argument('--width', type=float, required=True)
    parser.add_argument('--height', type=float, required=True)
    parser.add_argument('--gap', type=float, required=True)
    parser.add_argument('--border', type=float, required=True)
    parser.add_argument('--tolerance', type=float, default=0.1, help='the program\'s flattening tolerance, mm')
    parser.add_argument('--copies', type=int, default=1, help='how many copies of one source element may be')
    parser.add_argument('--sheets', type=int, default=1, help='how many sheet frames may be')
    parser.add_argument('--flatten', type=float, default=0.01, help='this checker\'s flattening tolerance, mm')
    args = parser.parse_args()
    try:
        copies, problems = check(args)
    except (Problem, ET.ParseError, ValueError, IndexError) as error:
        print('check failed: %s' % error)
        return 1
    for problem in problems:
        print('FAIL: ' + problem)
    if problems:
        return 1
    print('sound layout: %d copies' % len(copies))
    return 0


if __name__ == '__main__':
    sys.exit(main())
