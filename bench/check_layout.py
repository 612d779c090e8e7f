#!/usr/bin/env python3
"""Independent check of a layout written by `lumar_bench --dump LAYOUT.json`.

Shares no code with the engine: plain Python, standard library only.

Checks
  * every placed vertex lies on the sheet, inside the border (tolerance 1e-7 mm);
  * no two placed parts on one sheet (the placement's "sheet", 0 when absent) overlap. Two parts are accepted when their boundaries stay apart
    (smallest edge-to-edge distance above --touch, default 1e-9) and no contour of one lies
    inside the material of the other (even-odd rule over all its contours). With boundaries
    apart, each contour lies wholly inside or wholly outside the other part's material, so
    one vertex per contour decides; a part inside another's hole passes;
  * optionally (--min-gap G) that boundaries stay at least G apart;
  * with --instance, that each placement is its item's polygon and holes, scaled, shifted,
    turned by the placement's angle about (0, 0) and translated, and that every copy of
    every item (its demand times --copies) is placed or listed as unplaced exactly once.

Prints the recomputed used height, used width and strip density, and exits 1 on any failure.
"""

import argparse
import bisect
import json
import math
import sys


def ring_area(points):
    s = 0.0
    n = len(points)
    for i in range(n):
        x1, y1 = points[i]
        x2, y2 = points[(i + 1) % n]
        s += x1 * y2 - x2 * y1
    return s / 2


def edges_of(contours):
    """Edges (x1, y1, x2, y2, minx, miny, maxx, maxy) of all contours."""
    out = []
    for pts in contours:
        n = len(pts)
        for i in range(n):
            x1, y1 = pts[i]
            x2, y2 = pts[(i + 1) % n]
            out.append((x1, y1, x2, y2, min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
    return out


def point_segment_distance(px, py, x1, y1, x2, y2):
    dx, dy = x2 - x1, y2 - y1
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.hypot(px - x1, py - y1)
    t = max(0.0, min(1.0, ((px - x1) * dx + (py - y1) * dy) / length2))
    return math.hypot(px - (x1 + t * dx), py - (y1 + t * dy))


def orient(ax, ay, bx, by, cx, cy):
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)


def segment_distance(a, b):
    ax1, ay1, ax2, ay2 = a[0], a[1], a[2], a[3]
    bx1, by1, bx2, by2 = b[0], b[1], b[2], b[3]
    d1 = orient(ax1, ay1, ax2, ay2, bx1, by1)
    d2 = orient(ax1, ay1, ax2, ay2, bx2, by2)
    d3 = orient(bx1, by1, bx2, by2, ax1, ay1)
    d4 = orient(bx1, by1, bx2, by2, ax2, ay2)
    if ((d1 > 0 and d2 < 0) or (d1 < 0 and d2 > 0)) and ((d3 > 0 and d4 < 0) or (d3 < 0 and d4 > 0)):
        return 0.0  # proper crossing
    return min(point_segment_distance(ax1, ay1, bx1, by1, bx2, by2),
               point_segment_distance(ax2, ay2, bx1, by1, bx2, by2),
               point_segment_distance(bx1, by1, ax1, ay1, ax2, ay2),
               point_segment_distance(bx2, by2, ax1, ay1, ax2, ay2))


def inside_material(px, py, edges):
    """Even-odd crossing parity of the ray from (px, py) towards +X over all edges."""
    odd = False
    for x1, y1, x2, y2, _, _, maxx, _ in edges:
        if maxx < px:
            continue
        if (y1 > py) != (y2 > py) and px < (x2 - x1) * (py - y1) / (y2 - y1) + x1:
            odd = not odd
    return odd


class Part:
    def __init__(self, placement):
        self.placement = placement
        self.contours = [c["points"] for c in placement["contours"]]
        self.edges = edges_of(self.contours)
        xs = [p[0] for c in self.contours for p in c]
        ys = [p[1] for c in self.contours for p in c]
        self.box = (min(xs), min(ys), max(xs), max(ys))
        self.area = sum(ring_area(c) for c in self.contours)  # holes run clockwise


def boxes_apart(a, b, margin):
    return a[2] + margin < b[0] or b[2] + margin < a[0] or a[3] + margin < b[1] or b[3] + margin < a[1]


def closest_distance(p, q, reach):
    """Smallest edge distance between p and q among edge pairs whose boxes come within reach;
    math.inf when no pair does."""
    box_q = q.box
    box_p = p.box
    ep = [e for e in p.edges if not boxes_apart(e[4:8], box_q, reach)]
    eq = sorted((e for e in q.edges if not boxes_apart(e[4:8], box_p, reach)), key=lambda e: e[4])
    if not ep or not eq:
        return math.inf
    starts = [e[4] for e in eq]
    widest = max(e[6] - e[4] for e in eq)
    best = math.inf
    for a in ep:
        lo = bisect.bisect_left(starts, a[4] - reach - widest)
        hi = bisect.bisect_right(starts, a[6] + reach)
        for b in eq[lo:hi]:
            if boxes_apart(a[4:8], b[4:8], reach):
                continue
            d = segment_distance(a, b)
            if d < best:
                best = d
                if best == 0.0:
                    return 0.0
    return best


def contained(p, q):
    """Some contour of p has its first vertex inside q's material."""
    for pts in p.contours:
        x, y = pts[0]
        if q.box[0] <= x <= q.box[2] and q.box[1] <= y <= q.box[3] and inside_material(x, y, q.edges):
            return True
    return False


def transform(points, scale, shift, angle, translation):
    c = math.cos(math.radians(angle))
    s = math.sin(math.radians(angle))
    out = []
    for x, y in points:
        x, y = x * scale + shift[0], y * scale + shift[1]
        out.append((c * x - s * y + translation[0], s * x + c * y + translation[1]))
    return out


def same_ring(expected, actual, tol):
    """The same closed ring, in either direction, from any starting vertex."""
    if len(expected) != len(actual):
        return False
    n = len(expected)
    for direction in (1, -1):
        seq = expected if direction == 1 else expected[::-1]
        for start in range(n):
            if all(abs(seq[(start + i) % n][0] - actual[i][0]) <= tol and abs(seq[(start + i) % n][1] - actual[i][1]) <= tol
                   for i in range(n)):
                return True
    return False


def check_against_instance(layout, instance, errors, copies=1):
    items = {item["id"]: item for item in instance["items"]}
    # lumar_bench --demand-factor (or --copies) as the dump records it; --copies for older dumps
    factor = layout.get("demand_factor", copies)
    demand = {item["id"]: item["demand"] * factor for item in instance["items"]}
    part_items = layout["part_items"]
    counted = {}
    for i in part_items:
        counted[i] = counted.get(i, 0) + 1
    if counted != demand:
        errors.append("parts do not match the instance's demand")
    seen = set()
    for p in layout["placements"]:
        seen.add(p["part"])
    for u in layout["unplaced"]:
        if u in seen:
            errors.append(f"part {u} both placed and unplaced")
        seen.add(u)
    if seen != set(range(len(part_items))) or len(layout["placements"]) + len(layout["unplaced"]) != len(part_items):
        errors.append("not every part is placed or unplaced exactly once")
    scale = layout["scale"]
    tol = 1e-6 * max(1.0, layout["sheet_width"], layout["sheet_height"])
    for p in layout["placements"]:
        item = items[part_items[p["part"]]]
        if p["item_id"] != item["id"]:
            errors.append(f"part {p['part']}: item id differs")
            continue
        rings = [item["polygon"]] + item.get("holes", [])
        actual = [c["points"] for c in p["contours"]]
        if len(rings) != len(actual):
            errors.append(f"part {p['part']}: {len(actual)} contours, item has {len(rings)}")
            continue
        for k, (ring, got) in enumerate(zip(rings, actual)):
            expected = transform(ring, scale, p["shift"], p["angle"], p["translation"])
            if not same_ring(expected, got, tol):
                errors.append(f"part {p['part']} contour {k}: not the item's ring moved by the placement")
                break


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("layout")
    ap.add_argument("--instance", help="the instance JSON the layout was made from")
    ap.add_argument("--min-gap", type=float, default=None, help="required edge distance between parts")
    ap.add_argument("--copies", type=int, default=1, help="the demand factor the layout was made with")
    ap.add_argument("--touch", type=float, default=1e-9, help="distance at or below which boundaries touch")
    args = ap.parse_args()

    with open(args.layout) as f:
        layout = json.load(f)
    errors = []
    W, H, border = layout["sheet_width"], layout["sheet_height"], layout["border"]
    parts = [Part(p) for p in layout["placements"]]

    eps = 1e-7
    for part in parts:
        x0, y0, x1, y1 = part.box
        if x0 < border - eps or y0 < border - eps or x1 > W - border + eps or y1 > H - border + eps:
            errors.append(f"part {part.placement['part']} leaves the sheet: box {part.box}")

    required = args.min_gap if args.min_gap is not None else 0.0
    reach = max(required, args.touch) + 1e-3 * min(W, H)  # also report near misses a little beyond
    closest = math.inf
    pairs_checked = 0
    order = sorted(range(len(parts)), key=lambda i: parts[i].box[0])
    for oi, i in enumerate(order):
        p = parts[i]
        for j in order[oi + 1:]:
            q = parts[j]
            if q.box[0] > p.box[2] + reach:
                break
            # Each sheet has its own origin: parts on two sheets never meet.
            if boxes_apart(p.box, q.box, reach) or p.placement.get("sheet", 0) != q.placement.get("sheet", 0):
                continue
            pairs_checked += 1
            d = closest_distance(p, q, reach)
            closest = min(closest, d)
            a, b = p.placement["part"], q.placement["part"]
            if d <= args.touch:
                errors.append(f"parts {a} and {b} overlap or touch (edge distance {d:.3g})")
            elif contained(p, q) or contained(q, p):
                errors.append(f"parts {a} and {b} overlap (one lies in the other's material)")
            elif d < required - 1e-9:
                errors.append(f"parts {a} and {b} are {d:.6g} apart, less than {required}")

    if args.instance:
        with open(args.instance) as f:
            check_against_instance(layout, json.load(f), errors, args.copies)

    used_h = max((p.box[3] for p in parts), default=0.0)
    used_w = max((p.box[2] for p in parts), default=0.0)
    area = sum(p.area for p in parts)
    density = 100 * area / (W * used_h) if used_h > 0 else 0.0
    summary = {
        "layout": args.layout, "placed": len(parts), "unplaced": len(layout["unplaced"]),
        "pairs_checked": pairs_checked, "closest_distance": None if closest == math.inf else closest,
        "used_height": used_h, "used_width": used_w, "strip_density_percent": density,
        "ok": not errors,
    }
    print(json.dumps(summary))
    for e in errors[:20]:
        print("FAIL:", e, file=sys.stderr)
    if len(errors) > 20:
        print(f"... and {len(errors) - 20} more", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
