#!/usr/bin/env python3
"""filled_shapes.py must tell a drawing holding a closed, filled, rendered shape from one that
only seems to: each case below is one small drawing and the verdict it must get.

    test_filled_shapes.py WORK_FOLDER
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">%s</svg>'
CASES = {
    'closed path': ('<path d="M0,0 H10 V10 Z"/>', 'yes'),
    'open path': ('<path d="M0,0 H10 V10"/>', 'no'),
    'drawn back to its start': ('<path d="M0,0 H10 V10 L0,0"/>', 'yes'),
    'fill none': ('<rect width="5" height="5" fill="none"/>', 'no'),
    'fill none inherited': ('<g style="fill:none"><circle r="4"/></g>', 'no'),
    'inherited none overridden': ('<g style="fill:none"><circle r="4" fill="red"/></g>', 'yes'),
    'class rule': ('<style>.a{fill:none}</style><rect class="a" width="5" height="5"/>', 'no'),
    'id rule over class rule': ('<style>#b{fill:red} .a{fill:none}</style><rect id="b" class="a" width="5" height="5"/>',
                                'yes'),
    'type rule under presentation': ('<style>rect{fill:none}</style><rect fill="red" width="5" height="5"/>', 'no'),
    'under defs': ('<defs><rect id="r" width="5" height="5"/></defs>', 'no'),
    'under defs, used': ('<defs><rect id="r" width="5" height="5"/></defs><use xlink:href="#r"/>', 'yes'),
    'symbol used': ('<symbol id="s"><rect width="5" height="5"/></symbol><use href="#s"/>', 'yes'),
    'clip path': ('<clipPath id="c"><rect width="5" height="5"/></clipPath>', 'no'),
    'display none': ('<g style="display:none"><rect width="5" height="5"/></g>', 'no'),
    'visibility hidden': ('<g visibility="hidden"><rect width="5" height="5"/></g>', 'no'),
    'visibility back on': ('<g visibility="hidden"><rect visibility="visible" width="5" height="5"/></g>', 'yes'),
    'spike without area': ('<path d="M0,0 L10,0 L5,0 Z"/>', 'no'),
    'no size': ('<rect width="0" height="5"/><circle r="0"/><ellipse rx="3" ry="0"/>', 'no'),
    'dot of one curve': ('<path d="M0,0 C0.004,0.004 -0.004,0.004 0,0"/>', 'yes'),
    'figure eight': ('<path d="M0,0 L10,10 L10,0 L0,10 Z"/>', 'yes'),
    # Its edges cross between the y of its vertices, where the fill changes.
    'figure eight lying down': ('<path d="M0,0 H10 L0,10 H10 Z"/>', 'yes'),
    'no namespace': ('', 'yes'),
}


def main():
    work = sys.argv[1]
    os.makedirs(work, exist_ok=True)
    listed = {}
    for number, (name, (markup, _)) in enumerate(CASES.items()):
        path = os.path.join(work, 'case%02d.svg' % number)
        with open(path, 'w', encoding='utf-8') as out:
            # Hand-written files may leave the SVG namespace out.
            out.write(ROOT % markup if name != 'no namespace' else '<svg><rect width="5" height="5"/></svg>')
        listed[path] = name
    broken = os.path.join(work, 'broken.svg')
    with open(broken, 'w', encoding='utf-8') as out:
        out.write('<svg><rect')
    listed[broken] = 'not XML'
    expected = {name: verdict for name, (_, verdict) in CASES.items()}
    expected['not XML'] = 'unreadable'
    file_list, table = os.path.join(work, 'files.txt'), os.path.join(work, 'filled.tsv')
    with open(file_list, 'w', encoding='utf-8') as out:
        out.write('\n'.join(listed) + '\n')
    subprocess.run([sys.executable, os.path.join(HERE, 'filled_shapes.py'), '--jobs', '2', file_list, table],
                   check=True, stdout=subprocess.DEVNULL)
    answers = dict(line.rstrip('\n').split('\t') for line in open(table, encoding='utf-8'))
    failures = ['%s: %s, not %s' % (name, answers.get(path), expected[name])
                for path, name in listed.items() if answers.get(path) != expected[name]]
    for failure in failures:
        print('FAIL: ' + failure)
    if not failures:
        print('%d drawings judged right' % len(listed))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
