#!/usr/bin/env python3
"""The corpus checker must find what it is there to find.

Nests one drawing with `lumar nest`, checks that check_nested_svg.py passes the written file,
then plants one fault at a time in a copy of it (a copy pushed onto another or closer to it
than the gap, mirrored, scaled, past the border, copied twice, the frame resized) and checks
that each is refused; and that sub-paths drawn back to their start without Z count as closed.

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


def check(source, nested):
    args = argparse.Namespace(source=source, nested=nested, tolerance=0.1, flatten=0.01, **SHEET)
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


def main():
    lumar, drawing, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    nested = os.path.join(work, 'nested.svg')
    subprocess.run([lumar, 'nest', drawing, '-o', nested, '--no-improve', '--seconds', '2', '--width',
                    str(SHEET['width']), '--height', str(SHEET['height']), '--gap', str(SHEET['gap']), '--border',
                    str(SHEET['border'])], check=True, stdout=subprocess.DEVNULL)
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
    onto = ((u0 + u1 - x0 - x1) / 2 * per_mm, (v0 + v1 - y0 - y1) / 2 * per_mm)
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
    squares = os.path.join(work, 'squares.svg')
    with open(squares, 'w', encoding='utf-8') as out:
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="200mm" viewBox="0 0 300 200">'
                  '<rect id="big" width="100" height="100"/><rect id="small" x="150" width="10" height="10"/></svg>')
    nested = os.path.join(work, 'squares.nested.svg')
    subprocess.run([lumar, 'nest', squares, '-o', nested, '--no-improve', '--seconds', '2', '--width',
                    str(SHEET['width']), '--height', str(SHEET['height']), '--gap', str(SHEET['gap']), '--border',
                    str(SHEET['border'])], check=True, stdout=subprocess.DEVNULL)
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

    # Sub-paths drawn back to their start without Z are closed, as the program reads them: not
    # a line there and back, a loop on one anchor or a path that ends elsewhere.
    data = ('M0 0 L10 0 L10 10 L0 0 m0.1 0.1 l0.2 0 l0 0.3 l-0.2 -0.3 M0 0 C0 10 10 10 10 0 C10 -10 0 -10 0 0 '
            'M20 0 L30 0 L20 0 M40 0 C50 0 50 10 40 0 M60 0 L70 0 L70 10 M80 0 L90 0 L90 10 L80 1e-6')
    closed = [c for _, c in check_nested_svg.path_subpaths(data, 0.01)]
    if closed != [True, True, True, False, False, False, False]:
        failures.append('sub-paths back at their start: closed %s' % closed)
    else:
        print('back at the start: closed %s' % closed)

    for failure in failures:
        print('FAIL: ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
