#!/usr/bin/env python3
"""The corpus checker must find what it is there to find.

Nests one drawing with `lumar nest`, checks that check_nested_svg.py passes the written file,
then plants one fault at a time in a copy of it (a copy pushed onto another or closer to it
than the gap, mirrored, scaled, past the border, copied twice, the frame resized, moved across
another copy's line, moved between two sheets' frames) and checks that each is refused.

    test_checker.py LUMAR DRAWING.svg WORK_FOLDER
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_nested_svg  # noqa: E402

SHEET = {'width': 350.0, 'height': 280.0, 'gap': 3.0, 'border': 5.0}


def check(source, nested, copies=1, sheets=1):
    args = argparse.Namespace(source=source, nested=nested, tolerance=0.1, flatten=0.01, copies=copies, sheets=sheets,
                              **SHEET)
    try:
        return check_nested_svg.check(args)
    except check_nested_svg.Problem as error:
        return [], [str(error)]


def wrappers(text):
    """The copies' opening tags in the result layer, in order."""
    layer = text.rindex('NESTING_RESULT_')
    return [m for m in re.finditer(r'<g transform="matrix\(([^)]*)\)"', text) if m.start() > layer]


def with_matrix(text, copy, values):
    m = wrappers(text)[copy]
    return text[:m.start(1)] + ' '.join(repr(v) for v in values) + text[m.end(1):]


def nest(lumar, drawing, nested, *options):
    subprocess.run([lumar, 'nest', drawing, '-o', nested, '--no-improve', '--seconds', '2', '--width',
                    str(SHEET['width']), '--height', str(SHEET['height']), '--gap', str(SHEET['gap']), '--border',
                    str(SHEET['border'])] + list(options), check=True, stdout=subprocess.DEVNULL)


# A frame with a 60 mm hole, a bar across the hole carried with it, and a small square.
FRAME_WITH_BAR = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" '
                  'width="300mm" height="200mm" viewBox="0 0 300 200"><g inkscape:groupmode="layer" inkscape:label="L">'
                  '<g id="frame"><path id="ring" fill-rule="evenodd" d="M0,0 H100 V100 H0 Z M20,20 H80 V80 H20 Z"/>'
                  '<path id="bar" fill="none" stroke="#000" d="M30,50 H70"/></g>'
                  '<rect id="small" x="150" width="10" height="10"/></g></svg>')
# The bar as a spike: a closed sub-path drawn out and back, without area.
SPIKE = 'd="M30,50 H70 H30 Z"'


def nest_drawing(lumar, work, name, markup, *options):
    """Writes markup to WORK/NAME.svg and nests it; returns the drawing's and the layout's paths."""
    drawing = os.path.join(work, name + '.svg')
    with open(drawing, 'w', encoding='utf-8') as out:
        out.write(markup)
    nested = os.path.join(work, name + '.nested.svg')
    nest(lumar, drawing, nested, *options)
    return drawing, nested


def across_a_line(lumar, work):
    """The small square moved into the frame's hole, across the bar, 25 mm from the hole's
    edges: only the bar (an open line, then a spike) comes too near. Returns the failures."""
    drawing, nested = nest_drawing(lumar, work, 'frame', FRAME_WITH_BAR, '--no-holes', '--carry-open')
    text = open(nested, encoding='utf-8').read()
    copies, problems = check(drawing, nested)
    if problems or len(copies) != 2 or not any(copy.lines for _, copy, _ in copies):
        return ['the frame\'s layout was refused or lost its bar: %s' % problems]
    frame, small = sorted(range(2), key=lambda i: -(copies[i][2][2] - copies[i][2][0]))
    (b0, c0, b1, c1), (d0, e0, d1, e1) = copies[frame][2], copies[small][2]
    m = [float(v) for v in wrappers(text)[small].group(1).split()]
    moved = with_matrix(text, small, m[:4] + [m[4] + (b0 + b1 - d0 - d1) / 2, m[5] + (c0 + c1 - e0 - e1) / 2])
    failures = []
    for name, source, planted in (('across a line', FRAME_WITH_BAR, moved),
                                  ('across a spike', FRAME_WITH_BAR.replace('d="M30,50 H70"', SPIKE),
                                   moved.replace('d="M30,50 H70"', SPIKE))):
        source_path = os.path.join(work, name.replace(' ', '_') + '.source.svg')
        path = os.path.join(work, name.replace(' ', '_') + '.svg')
        with open(source_path, 'w', encoding='utf-8') as out:
            out.write(source)
        with open(path, 'w', encoding='utf-8') as out:
            out.write(planted)
        problems = check(source_path, path)[1]
        found = [problem for problem in problems if 'its lines' in problem]
        if not found or len(found) != len(problems):
            failures.append('%s: not found as a line too near (%s)' % (name, problems))
        else:
            print('%s: %s' % (name, found[0]))
    return failures


def shared_ids(lumar, work):
    """Two different shapes under one id, as some files have them: each copy is its own shape's,
    found by its markup, not both the first one's. Returns the failures."""
    drawing, nested = nest_drawing(
        lumar, work, 'twins', '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 '
        '100"><rect id="twin" width="20" height="10"/><circle id="twin" cx="50" cy="50" r="8"/></svg>')
    copies, problems = check(drawing, nested)
    if problems or len(copies) != 2:
        return ['two shapes sharing an id: refused (%s)' % problems]
    print('two shapes sharing an id: sound')
    return []


def copies_of_each(lumar, work):
    """Three copies of each of two shapes: sound with three allowed, refused with two. Returns
    the failures."""
    drawing, nested = nest_drawing(
        lumar, work, 'triples', '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 '
        '100"><rect id="plate" width="40" height="30"/><circle id="disk" cx="70" cy="70" r="12"/></svg>', '--copies', '3')
    copies, problems = check(drawing, nested, copies=3)
    if problems or len(copies) != 6:
        return ['three copies of each: refused (%s)' % problems]
    found = [problem for problem in check(drawing, nested, copies=2)[1] if 'copied more than 2 times' in problem]
    if len(found) != 2:
        return ['three copies with two allowed: %d refusals' % len(found)]
    print('three copies of each: sound; with two allowed: %s' % found[0])
    return []


def several_sheets(lumar, work):
    """Three plates that take a sheet each: sound with three frames allowed, refused with one;
    a plate moved onto the space between two frames is refused. Returns the failures."""
    drawing, nested = nest_drawing(
        lumar, work, 'plates', '<svg xmlns="http://www.w3.org/2000/svg" width="400mm" height="300mm" viewBox="0 0 400 '
        '300"><rect id="plate" width="300" height="200"/></svg>', '--copies', '3', '--sheets', 'auto')
    copies, problems = check(drawing, nested, copies=3, sheets=3)
    if problems or len(copies) != 3:
        return ['three plates on three sheets: refused (%s)' % problems]
    failures = []
    if not any('sheet frames' in problem for problem in check(drawing, nested, copies=3)[1]):
        failures.append('three sheet frames with one allowed: not found')
    text = open(nested, encoding='utf-8').read()
    per_mm = 1 / check_nested_svg.root_to_mm(check_nested_svg.ET.fromstring(text))[0]
    first = min(range(3), key=lambda i: copies[i][2][0])
    m = [float(v) for v in wrappers(text)[first].group(1).split()]
    # 340 mm to the right: past the first frame's right edge, into the space and the next frame.
    path = os.path.join(work, 'between_sheets.svg')
    with open(path, 'w', encoding='utf-8') as out:
        out.write(with_matrix(text, first, m[:4] + [m[4] + 340 * per_mm, m[5]]))
    found = [problem for problem in check(drawing, path, copies=3, sheets=3)[1]
             if 'sheet frames' in problem or 'sheet edge' in problem]
    if not found:
        failures.append('a plate between two frames: not found')
    else:
        print('three plates on three sheets: sound; one between two frames: %s' % found[0])
    return failures


def main():
    lumar, drawing, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    nested = os.path.join(work, 'nested.svg')
    nest(lumar, drawing, nested)
    failures = []
    copies, problems = check(drawing, nested)
    if problems or len(copies) < 2:
        failures.append('the sound layout was refused: %s' % problems)
        copies = copies * 2  # the faults below still run

    text = open(nested, encoding='utf-8').read()
    a = [float(v) for v in wrappers(text)[0].group(1).split()]
    # Root user units per millimetre (the file's user space is not turned or flipped).
    to_mm = check_nested_svg.root_to_mm(check_nested_svg.ET.fromstring(text))
    per_mm = 1 / to_mm[0]
    (x0, y0, x1, y1), (u0, v0, u1, v1) = copies[0][2], copies[1][2]
    # The first copy moved onto the second's centre, a quarter of its width aside, so their
    # outlines cross even when the two are equal (coincident, they would read as nested).
    onto = ((u0 + u1 - x0 - x1) / 2 * per_mm + (x1 - x0) / 4 * per_mm, (v0 + v1 - y0 - y1) / 2 * per_mm)
    # A copy moved 0.1 mm left of another's bounds, centres level, where that stays on the sheet
    # (the other copy is higher and the room to its left is inside every copy's reach): the
    # gasket drawing's round parts then come 0.1 mm apart, far below the gap, without touching.
    left_reach = min(c[2][0] for c in copies)
    near = next((i, j) for i in range(len(copies)) for j in range(len(copies))
                if i != j and copies[j][2][0] - 0.1 - (copies[i][2][2] - copies[i][2][0]) >= left_reach and
                copies[i][2][3] - copies[i][2][1] <= copies[j][2][3] - copies[j][2][1])
    (p0, q0, p1, q1), (s0, t0, s1, t1) = copies[near[0]][2], copies[near[1]][2]
    beside = ((s0 - 0.1 - p1) * per_mm, (t0 + t1 - q0 - q1) / 2 * per_mm)
    moved = [float(v) for v in wrappers(text)[near[0]].group(1).split()]
    start = wrappers(text)[0].start()
    first_copy = text[start:text.index('</g>\n', start) + 5]
    layer_end = text.rindex('</g>')
    frame = re.search(r'(<path[^>]*LEVHA_1[^>]*d="M)([-\d.e]+)', text)
    faults = {
        'overlap': with_matrix(text, 0, a[:4] + [a[4] + onto[0], a[5] + onto[1]]),
        'too close': with_matrix(text, near[0], moved[:4] + [moved[4] + beside[0], moved[5] + beside[1]]),
        'mirrored': with_matrix(text, 0, [-a[0], -a[1], a[2], a[3], a[4], a[5]]),
        'scaled': with_matrix(text, 0, [v * 1.001 for v in a[:4]] + a[4:]),
        'past the border': with_matrix(text, 0, a[:4] + [a[4] - 1e4 * per_mm, a[5]]),
        'copied twice': text[:layer_end] + first_copy + text[layer_end:],
        'frame resized': text[:frame.start(2)] + repr(float(frame.group(2)) - 3 * per_mm) + text[frame.end(2):],
    }
    # What each fault must be reported as.
    expected = {'overlap': 'mm apart', 'too close': 'mm apart', 'mirrored': 'moved rigidly',
                'scaled': 'moved rigidly', 'past the border': 'sheet edge', 'copied twice': 'copied twice',
                'frame resized': 'sheet frame'}
    for name, planted in faults.items():
        path = os.path.join(work, name.replace(' ', '_') + '.svg')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(planted)
        found = [problem for problem in check(drawing, path)[1] if expected[name] in problem]
        if not found:
            failures.append('%s: not found' % name)
        else:
            print('%s: %s' % (name, found[0]))
    # A small square moved into the middle of a large one: outlines far apart, one inside the other.
    squares, nested = nest_drawing(
        lumar, work, 'squares', '<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 '
        '300 200"><rect id="big" width="100" height="100"/><rect id="small" x="150" width="10" height="10"/></svg>')
    text = open(nested, encoding='utf-8').read()
    copies, problems = check(squares, nested)
    if problems or len(copies) != 2:
        failures.append('the squares\' layout was refused: %s' % problems)
    else:
        big, small = sorted(range(2), key=lambda i: -(copies[i][2][2] - copies[i][2][0]))
        (b0, c0, b1, c1), (d0, e0, d1, e1) = copies[big][2], copies[small][2]
        per_mm = 1 / check_nested_svg.root_to_mm(check_nested_svg.ET.fromstring(text))[0]
        m = [float(v) for v in wrappers(text)[small].group(1).split()]
        planted = with_matrix(text, small, m[:4] + [m[4] + ((b0 + b1 - d0 - d1) / 2) * per_mm,
                                                    m[5] + ((c0 + c1 - e0 - e1) / 2) * per_mm])
        path = os.path.join(work, 'inside.svg')
        with open(path, 'w', encoding='utf-8') as out:
            out.write(planted)
        found = [problem for problem in check(squares, path)[1] if 'lies inside' in problem]
        if not found:
            failures.append('inside: not found')
        else:
            print('inside: %s' % found[0])
    failures.extend(across_a_line(lumar, work))
    failures.extend(shared_ids(lumar, work))
    failures.extend(copies_of_each(lumar, work))
    failures.extend(several_sheets(lumar, work))

    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
