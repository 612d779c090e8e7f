#!/usr/bin/env python3
"""Writes the example drawings of this folder (run from anywhere: python3 make_examples.py).

Every file is in millimetres (the viewBox unit is 1 mm) and holds closed outlines that
"lumar nest" reads as parts: gaskets and flanges with holes, brackets, letters with counters,
a jigsaw of curved pieces, a drawing laid out as Inkscape saves one (layers, sublayer,
transforms, a hidden and a locked layer), and shapes drawn the way designers draw them
(self-crossing stars, outlines touching themselves, members that touch or overlap, corners
clicked twice).

"python3 make_examples.py --many N OUT.svg" writes N mixed parts instead, for timing.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def num(value):
    text = f"{value:.3f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def circle_d(cx, cy, r, clockwise=False):
    """A full circle as two arcs (SVG's y points down)."""
    sweep = 1 if clockwise else 0
    return (f"M{num(cx + r)} {num(cy)} A{num(r)} {num(r)} 0 1 {sweep} {num(cx - r)} {num(cy)} "
            f"A{num(r)} {num(r)} 0 1 {sweep} {num(cx + r)} {num(cy)} Z")


def rounded_rect_d(x, y, w, h, r):
    return (f"M{num(x + r)} {num(y)} H{num(x + w - r)} A{num(r)} {num(r)} 0 0 1 {num(x + w)} {num(y + r)} "
            f"V{num(y + h - r)} A{num(r)} {num(r)} 0 0 1 {num(x + w - r)} {num(y + h)} H{num(x + r)} "
            f"A{num(r)} {num(r)} 0 0 1 {num(x)} {num(y + h - r)} V{num(y + r)} A{num(r)} {num(r)} 0 0 1 "
            f"{num(x + r)} {num(y)} Z")


def stadium_d(cx, cy, length, width):
    """A slot: two half circles joined by straight sides, horizontal."""
    r = width / 2
    half = length / 2 - r
    return (f"M{num(cx - half)} {num(cy - r)} H{num(cx + half)} A{num(r)} {num(r)} 0 0 1 {num(cx + half)} "
            f"{num(cy + r)} H{num(cx - half)} A{num(r)} {num(r)} 0 0 1 {num(cx - half)} {num(cy - r)} Z")


def write(name, width, height, body, extra_root=""):
    text = (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(width)}mm" height="{num(height)}mm" '
            f'viewBox="0 0 {num(width)} {num(height)}"{extra_root}>\n{body}</svg>\n')
    with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def gaskets():
    parts = []
    style = 'fill="#c9d6df" stroke="#1f2d3a" stroke-width="0.4" fill-rule="evenodd"'
    # Ring gaskets: one path, the hole as a second sub-path.
    for i, (outer, inner) in enumerate([(30, 18), (24, 15), (18, 10), (30, 22), (14, 7)]):
        cx, cy = 40 + i * 70, 40
        parts.append(f'  <path id="ring-{i + 1}" {style} d="{circle_d(cx, cy, outer)} {circle_d(cx, cy, inner)}"/>')
    # Round flanges: bore and a circle of bolt holes.
    for i, (radius, bore, bolts, pitch, hole) in enumerate([(45, 18, 6, 32, 4), (38, 12, 4, 27, 4.5), (52, 24, 8, 40, 3.5)]):
        cx, cy = 60 + i * 120, 140
        holes = " ".join(circle_d(cx + pitch * math.cos(2 * math.pi * k / bolts),
                                  cy + pitch * math.sin(2 * math.pi * k / bolts), hole) for k in range(bolts))
        parts.append(f'  <path id="flange-{i + 1}" {style} d="{circle_d(cx, cy, radius)} {circle_d(cx, cy, bore)} {holes}"/>')
    # Square flanges: rounded plate, corner holes, centre bore.
    for i, (side, corner) in enumerate([(90, 10), (70, 6)]):
        x, y = 20 + i * 120, 210
        c = side / 2
        holes = " ".join(circle_d(x + dx, y + dy, 5) for dx in (12, side - 12) for dy in (12, side - 12))
        parts.append(f'  <path id="square-flange-{i + 1}" {style} '
                     f'd="{rounded_rect_d(x, y, side, side, corner)} {circle_d(x + c, y + c, side * 0.22)} {holes}"/>')
    # Oval gaskets with two bolt holes, one turned by a transform.
    for i, angle in enumerate([0, 30]):
        cx, cy = 290, 240 + i * 80
        parts.append(f'  <path id="oval-{i + 1}" {style} transform="rotate({angle} {cx} {cy})" '
                     f'd="{stadium_d(cx, cy, 110, 44)} {circle_d(cx, cy, 13)} {circle_d(cx - 38, cy, 5)} '
                     f'{circle_d(cx + 38, cy, 5)}"/>')
    # A rectangular frame gasket: rounded outside, rounded window.
    parts.append(f'  <path id="frame-gasket" {style} '
                 f'd="{rounded_rect_d(20, 320, 140, 90, 12)} {rounded_rect_d(38, 338, 104, 54, 6)}"/>')
    write("gaskets.svg", 400, 430, "\n".join(parts) + "\n")


def brackets():
    style = 'fill="#e8c872" stroke="#4a3b12" stroke-width="0.4" fill-rule="evenodd"'
    parts = []
    # L brackets with two holes in each leg.
    for i in range(4):
        x, y = 20 + i * 95, 20
        outline = f"M{x} {y} H{x + 15} V{y + 65} H{x + 80} V{y + 80} H{x} Z"
        holes = " ".join(circle_d(x + hx, y + hy, 3.5) for hx, hy in ((7.5, 15), (7.5, 45), (35, 72.5), (65, 72.5)))
        parts.append(f'  <path id="angle-{i + 1}" {style} d="{outline} {holes}"/>')
    # U clips: a bent strip drawn with arcs.
    for i in range(3):
        x, y = 30 + i * 110, 130
        outline = (f"M{x} {y} H{x + 12} V{y + 40} A18 18 0 0 0 {x + 48} {y + 40} V{y} H{x + 60} V{y + 40} "
                   f"A30 30 0 0 1 {x} {y + 40} Z")
        parts.append(f'  <path id="clip-{i + 1}" {style} d="{outline} {circle_d(x + 6, y + 10, 3)} '
                     f'{circle_d(x + 54, y + 10, 3)}"/>')
    # Gussets: right triangles with a lightening hole, some turned.
    for i, angle in enumerate([0, 90, 180, 270]):
        x, y = 20 + i * 100, 230
        outline = f"M{x} {y} L{x + 70} {y + 70} H{x} Z"
        parts.append(f'  <path id="gusset-{i + 1}" {style} transform="rotate({angle} {x + 23} {y + 47})" '
                     f'd="{outline} {circle_d(x + 20, y + 50, 9)}"/>')
    # Slotted strips and a Z bracket written as a polygon.
    for i in range(2):
        y = 330 + i * 40
        parts.append(f'  <path id="strip-{i + 1}" {style} d="{rounded_rect_d(20, y, 200, 28, 6)} '
                     f'{stadium_d(60, y + 14, 50, 10)} {stadium_d(150, y + 14, 70, 10)}"/>')
    parts.append(f'  <polygon id="z-bracket" {style} points="250,330 330,330 330,345 295,345 295,395 375,395 375,410 '
                 f'280,410 280,345 250,345"/>')
    write("brackets.svg", 400, 430, "\n".join(parts) + "\n")


# Letters drawn by hand on a 100 mm tall body, counters as inner sub-paths; Q, T, C and A
# commands all appear.
GLYPHS = {
    "L": ("M10 0 H30 V80 H75 V100 H10 Z", 80),
    "U": ("M10 0 H30 V60 Q30 80 47.5 80 T65 60 V0 H85 V60 Q85 100 47.5 100 T10 60 Z", 95),
    "M": ("M0 100 V0 H20 L45 50 L70 0 H90 V100 H72 V35 L52 75 H38 L18 35 V100 Z", 90),
    "A": ("M0 100 L35 0 H55 L90 100 H70 L62 75 H28 L20 100 Z M34 57 H56 L45 22 Z", 90),
    "R": ("M10 0 H50 C75 0 85 15 85 30 C85 45 77 55 62 58 L88 100 H65 L42 60 H30 V100 H10 Z "
          "M30 18 H48 C60 18 65 24 65 30 C65 36 60 42 48 42 H30 Z", 90),
    "B": ("M10 0 H50 C70 0 80 10 80 25 C80 37 73 44 65 47 C78 51 85 60 85 73 C85 90 72 100 52 100 H10 Z "
          "M30 17 H48 C56 17 60 21 60 27 C60 33 56 38 48 38 H30 Z "
          "M30 56 H50 C60 56 65 62 65 69 C65 77 60 83 50 83 H30 Z", 90),
    "O": ("M45 0 A42 50 0 1 1 45 100 A42 50 0 1 1 45 0 Z M45 17 A23 33 0 1 0 45 83 A23 33 0 1 0 45 17 Z", 90),
    "D": ("M10 0 H40 A48 50 0 0 1 40 100 H10 Z M30 18 H40 A29 32 0 0 1 40 82 H30 Z", 90),
    "P": ("M10 0 H50 C75 0 85 15 85 30 C85 45 75 60 50 60 H30 V100 H10 Z "
          "M30 18 H48 C60 18 65 24 65 30 C65 36 60 42 48 42 H30 Z", 90),
}


def letters():
    style = 'fill="#d1495b" stroke="#3d0d14" stroke-width="0.5" fill-rule="evenodd"'
    parts = ['  <text x="20" y="25" font-family="sans-serif" font-size="18" fill="#333">LUMAR · BODP</text>']
    x, y = 20, 40
    for word in ("LUMAR", "BODP", "ROAD", "PALM"):
        for index, letter in enumerate(word):
            data, advance = GLYPHS[letter]
            parts.append(f'  <path id="{word.lower()}-{index + 1}-{letter}" {style} '
                         f'transform="translate({x} {y})" d="{data}"/>')
            x += advance + 12
        x = 20
        y += 125
    write("letters.svg", 560, 540, "\n".join(parts) + "\n")


def jigsaw():
    """A 5 x 4 puzzle of 40 mm pieces, every inner edge a tab; pieces spread apart."""
    columns, rows, cell, spread = 5, 4, 40.0, 18.0
    # Direction of the tab on each inner edge: +1 bulges towards +x / +y.
    horizontal = [[1 if (i * 7 + j * 3) % 2 else -1 for i in range(columns)] for j in range(rows + 1)]
    vertical = [[1 if (i * 5 + j * 11) % 3 else -1 for i in range(columns + 1)] for j in range(rows)]

    def edge(p, q, bulge):
        """Cubic pieces from p to q; bulge 0 is straight, else the side (+1 left of p->q)."""
        if bulge == 0:
            return [f"L{num(q[0])} {num(q[1])}"]
        dx, dy = q[0] - p[0], q[1] - p[1]
        nx, ny = -dy * bulge, dx * bulge

        def at(t, n):
            return f"{num(p[0] + dx * t + nx * n)} {num(p[1] + dy * t + ny * n)}"

        return [f"L{at(0.35, 0)}",
                f"C{at(0.40, 0)} {at(0.42, 0.06)} {at(0.38, 0.12)}",
                f"C{at(0.32, 0.22)} {at(0.42, 0.30)} {at(0.50, 0.30)}",
                f"C{at(0.58, 0.30)} {at(0.68, 0.22)} {at(0.62, 0.12)}",
                f"C{at(0.58, 0.06)} {at(0.60, 0)} {at(0.65, 0)}",
                f"L{num(q[0])} {num(q[1])}"]

    parts = []
    palette = ["#7fb069", "#e6aa68", "#ca3c25", "#1d1a05", "#4f6d7a"]
    for j in range(rows):
        for i in range(columns):
            a, b, c, d = (0, 0), (cell, 0), (cell, cell), (0, cell)
            # Clockwise on screen: top, right, bottom, left. A tab that bulges towards +y on the
            # top edge bulges into this piece; signs follow the edge's direction.
            top = 0 if j == 0 else horizontal[j][i]
            bottom = 0 if j == rows - 1 else horizontal[j + 1][i]
            left = 0 if i == 0 else vertical[j][i]
            right = 0 if i == columns - 1 else vertical[j][i + 1]
            steps = edge(a, b, top) + edge(b, c, -right) + edge(c, d, -bottom) + edge(d, a, left)
            x = 20 + i * (cell + spread)
            y = 20 + j * (cell + spread)
            fill = palette[(i + j) % len(palette)]
            parts.append(f'  <path id="piece-{j + 1}-{i + 1}" fill="{fill}" fill-opacity="0.8" stroke="#222" '
                         f'stroke-width="0.4" transform="translate({num(x)} {num(y)})" '
                         f'd="M0 0 {" ".join(steps)} Z"/>')
    width = 40 + columns * cell + (columns - 1) * spread
    height = 40 + rows * cell + (rows - 1) * spread
    write("jigsaw.svg", width, height, "\n".join(parts) + "\n")


def drawings():
    """Outlines that are no valid region as drawn but fill a well-defined area."""
    style = 'fill="#e8c07d" stroke="#3a2a10" stroke-width="0.3"'
    parts = []

    def star(cx, cy, r):
        points = [(cx + r * math.sin(k * 4 * math.pi / 5), cy - r * math.cos(k * 4 * math.pi / 5)) for k in range(5)]
        return "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points) + " Z"

    parts.append(f'  <path id="star-nonzero" {style} d="{star(40, 40, 30)}"/>')
    parts.append(f'  <path id="star-evenodd" {style} fill-rule="evenodd" d="{star(110, 40, 30)}"/>')
    # A rounded rectangle whose radius is half its height: its short sides have (almost) no length.
    x, y, w, h = 150, 25, 70, 30
    parts.append(f'  <path id="slot" {style} d="M{x + 15} {y} H{x + w - 15} A15 15 0 0 1 {x + w} {y + 15} '
                 f'V{y + 15.00000001} A15 15 0 0 1 {x + w - 15} {y + h} H{x + 15} A15 15 0 0 1 {x} {y + 15.00000001} '
                 f'V{y + 15} A15 15 0 0 1 {x + 15} {y} Z"/>')
    # Drawn from the centre out to the rim, once round, and closed back to the centre.
    parts.append(f'  <path id="circle-through-centre" {style} '
                 f'd="M40 120 L65 120 A25 25 0 1 0 15 120 A25 25 0 1 0 65 120 Z"/>')
    parts.append(f'  <path id="figure-eight" {style} d="M90 100 L130 100 L110 120 L130 140 L90 140 L110 120 Z"/>')
    parts.append(f'  <g id="corner-pair">\n    <rect {style} x="150" y="95" width="25" height="25"/>\n'
                 f'    <rect {style} x="175" y="120" width="25" height="25"/>\n  </g>')
    parts.append(f'  <path id="overlap-evenodd" {style} fill-rule="evenodd" '
                 f'd="M220 95 H260 V135 H220 Z M240 115 H280 V155 H240 Z"/>')
    # A spike drawn out of the square and straight back: no area, but cut with the copy.
    parts.append(f'  <path id="spike-out" {style} d="M150 170 H190 V185 H215 L190 185 V210 H150 Z"/>')
    # A corner clicked twice, as a line and as a curve with collapsed handles.
    parts.append(f'  <path id="corner-twice-line" {style} d="M20 170 L60 170 L60.00000001 170 L60 210 L20 210 Z"/>')
    parts.append(f'  <path id="corner-twice-curve" {style} '
                 f'd="M80 170 L120 170 C120 170 120.00000001 170 120.00000001 170 L120 210 L80 210 Z"/>')
    # One layer, so that the pair of squares is a group of it.
    body = '  <g id="drawings">\n' + "\n".join("  " + line.replace("\n  ", "\n    ") for line in parts) + "\n  </g>\n"
    write("drawings.svg", 300, 230, body)


def gear_d(cx, cy, teeth, root, tip):
    """A spur gear outline: straight flanks, arcs along the root and tip circles."""
    steps = []
    pitch = 2 * math.pi / teeth
    for k in range(teeth):
        base = k * pitch
        angles = (base, base + pitch * 0.15, base + pitch * 0.45, base + pitch * 0.6)
        radii = (root, tip, tip, root)
        points = [(cx + r * math.cos(t), cy + r * math.sin(t)) for t, r in zip(angles, radii)]
        if k == 0:
            steps.append(f"M{num(points[0][0])} {num(points[0][1])}")
        steps.append(f"L{num(points[1][0])} {num(points[1][1])}")
        steps.append(f"A{num(tip)} {num(tip)} 0 0 1 {num(points[2][0])} {num(points[2][1])}")
        steps.append(f"L{num(points[3][0])} {num(points[3][1])}")
        end = (cx + root * math.cos(base + pitch), cy + root * math.sin(base + pitch))
        steps.append(f"A{num(root)} {num(root)} 0 0 1 {num(end[0])} {num(end[1])}")
    return " ".join(steps) + " Z"


def inkscape_layers():
    """Laid out as Inkscape saves a drawing: layers with labels and transforms, a sublayer,
    relative path data, styles in style attributes, metadata, a hidden and a locked layer."""
    steel = "fill:url(#steel);fill-rule:evenodd;stroke:#1a1a1a;stroke-width:0.35"
    plain = "fill:#9fb4c7;fill-rule:evenodd;stroke:#1a1a1a;stroke-width:0.35"
    body = f"""  <sodipodi:namedview id="namedview1" pagecolor="#ffffff" bordercolor="#666666" inkscape:document-units="mm" showgrid="false"/>
  <defs id="defs1">
    <linearGradient id="steel" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" style="stop-color:#dfe6ec"/>
      <stop offset="1" style="stop-color:#8a99a8"/>
    </linearGradient>
  </defs>
  <metadata id="metadata1"><title>Lumar example</title></metadata>
  <g inkscape:label="Parts" inkscape:groupmode="layer" id="layer1" transform="translate(-12.5,8)">
    <path style="{steel}" id="path101" inkscape:label="Gear" d="{gear_d(80, 70, 14, 38, 46)} {circle_d(80, 70, 12)} {circle_d(80, 50, 4)}"/>
    <g id="g210" inkscape:label="Clamp" transform="matrix(0.8660254,0.5,-0.5,0.8660254,150,-30)">
      <path style="{plain}" id="path211" d="m 60,60 h 70 v 18 h -70 z"/>
      <path style="{plain}" id="path212" d="m 60,60 h 18 v 60 h -18 z m 6,40 a 3,3 0 1 0 6,0 a 3,3 0 1 0 -6,0 z"/>
    </g>
    <rect style="{plain}" id="rect301" inkscape:label="Shim" x="40" y="150" width="90" height="34" rx="4" transform="rotate(-12 85 167)"/>
    <ellipse style="{steel}" id="ellipse302" inkscape:label="Washer" cx="200" cy="175" rx="32" ry="20"/>
  </g>
  <g inkscape:label="More parts" inkscape:groupmode="layer" id="layer2" transform="translate(230,20)">
    <path style="{plain}" id="path401" inkscape:label="Hook" d="m 20,20 h 14 v 70 a 20,20 0 0 0 40,0 v -15 h 14 v 15 a 34,34 0 0 1 -68,0 z"/>
    <g inkscape:label="Small parts" inkscape:groupmode="layer" id="layer4" transform="translate(0,120)">
      <path style="{steel}" id="path402" inkscape:label="Cam" d="m 40,10 c 30,0 50,20 50,45 c 0,25 -25,40 -50,40 c -22,0 -35,-18 -35,-42 c 0,-24 13,-43 35,-43 z m 0,35 a 8,8 0 1 0 0.01,0 z"/>
      <polygon style="{plain}" id="polygon403" inkscape:label="Wedge" points="100,20 150,20 150,80" transform="scale(1.2)"/>
    </g>
  </g>
  <g inkscape:label="Notes" inkscape:groupmode="layer" id="layer3" style="display:none">
    <text id="text501" x="20" y="280" style="font-size:8px;font-family:sans-serif">Cut from 2 mm sheet</text>
  </g>
  <g inkscape:label="Border" inkscape:groupmode="layer" id="layer5" sodipodi:insensitive="true">
    <rect id="rect601" style="fill:none;stroke:#cccccc;stroke-width:0.5" x="2" y="2" width="416" height="293"/>
  </g>
"""
    root = (' version="1.1" id="svg1" inkscape:version="1.2" sodipodi:docname="inkscape-layers.svg"'
            ' xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"'
            ' xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"'
            ' xmlns:svg="http://www.w3.org/2000/svg"')
    write("inkscape-layers.svg", 420, 297, body, root)


def many(count, path):
    """COUNT mixed parts on a grid (rings, flanges, angles, letters, puzzle-like tabs), for
    timing the whole job on large files; written to PATH, not part of the examples."""
    style = 'fill="#9fb4c7" stroke="#1a1a1a" stroke-width="0.3" fill-rule="evenodd"'
    columns = max(1, int(math.ceil(math.sqrt(count))))
    parts = []
    for k in range(count):
        x, y = 10 + (k % columns) * 70, 10 + (k // columns) * 70
        kind = k % 5
        if kind == 0:
            d = f"{circle_d(x + 30, y + 30, 28 - k % 7)} {circle_d(x + 30, y + 30, 12)}"
        elif kind == 1:
            holes = " ".join(circle_d(x + 30 + 20 * math.cos(a * math.pi / 3), y + 30 + 20 * math.sin(a * math.pi / 3), 3)
                             for a in range(6))
            d = f"{circle_d(x + 30, y + 30, 28)} {circle_d(x + 30, y + 30, 10)} {holes}"
        elif kind == 2:
            d = (f"M{x} {y} H{x + 15} V{y + 45} H{x + 60} V{y + 60} H{x} Z {circle_d(x + 7.5, y + 15, 3.5)} "
                 f"{circle_d(x + 40, y + 52.5, 3.5)}")
        elif kind == 3:
            d = f"{rounded_rect_d(x, y + 10, 60 - k % 11, 40, 6)} {stadium_d(x + 28, y + 30, 30, 8)}"
        else:
            data = GLYPHS["BODPRA"[k % 6]][0]
            parts.append(f'  <path id="part-{k + 1}" {style} transform="translate({x} {y}) scale(0.6)" d="{data}"/>')
            continue
        parts.append(f'  <path id="part-{k + 1}" {style} d="{d}"/>')
    rows = (count + columns - 1) // columns
    text = (f'<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" '
            f'width="{columns * 70 + 20}mm" height="{rows * 70 + 20}mm" '
            f'viewBox="0 0 {columns * 70 + 20} {rows * 70 + 20}">\n' + "\n".join(parts) + "\n</svg>\n")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 4 and sys.argv[1] == "--many":
        many(int(sys.argv[2]), sys.argv[3])
    else:
        gaskets()
        brackets()
        letters()
        jigsaw()
        inkscape_layers()
        drawings()
