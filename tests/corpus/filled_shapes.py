#!/usr/bin/env python3
"""Which drawings hold a closed, filled shape a designer would see.

Independent of the program: standard library only, with the path geometry and the style
sheet reader of check_nested_svg.py. A file holds one when some path has a closed sub-path
(Z, or drawn back to its start) enclosing area, or a rect, circle, ellipse or polygon has
positive size, whose computed fill is not none (inline style, style sheet rules, presentation
attribute, inherited, black by default), that is rendered: not inside defs, clipPath, mask,
pattern, marker or symbol except through <use>, not display:none, not visibility:hidden.

    filled_shapes.py [--jobs N] FILE_LIST OUT.tsv

FILE_LIST holds one path a line; OUT.tsv gets `path<TAB>yes|no|unreadable` in the same
order, unreadable for a file that does not parse as XML. The counts go to standard output.
"""

import argparse
import collections
import multiprocessing
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_nested_svg as svg  # noqa: E402

AREA_SHAPES = ('path', 'rect', 'circle', 'ellipse', 'polygon', 'polyline')
UNSEEN_FILLS = ('none', 'transparent')
# Flattening tolerance in user units; a shape smaller than it is flattened finer by the reader.
TOLERANCE = 0.01
# A ring thinner on average than this share of its size encloses no area (a line out and back).
THIN_SHARE = 1e-7
# <use> may reach a <use>: how deep, and how many elements one file may walk, at most.
USE_DEPTH = 16
MOST_VISITS = 2_000_000


def cascaded(sheet, element, name, inherited):
    """An inherited property's computed value, lower case."""
    value = sheet.value(element, name)
    if value is None:
        return inherited
    value = value.strip().lower()
    return inherited if value in ('', 'inherit') else value


def encloses_area(element, kind):
    """Whether the shape has a closed sub-path that encloses area, in its own user space."""
    try:
        subpaths = svg.shape_subpaths(element, kind, TOLERANCE)
    except (svg.Problem, IndexError, ValueError, ZeroDivisionError):
        return False
    for points, closed in subpaths:
        if not closed or len(points) < 3:
            continue
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        size = max(max(xs) - min(xs), max(ys) - min(ys))
        if size > 0 and svg.encloses_area(points, False, THIN_SHARE * size):
            return True
    return False


def use_target(element, ids):
    href = element.get('href') or element.get(svg.XLINK_HREF) or ''
    return ids.get(href[1:]) if href.startswith('#') else None


def holds_filled_shape(root):
    sheet = svg.Sheet(root)
    ids = {e.get('id'): e for e in root.iter() if e.get('id')}
    # (element, inherited fill, inherited visibility, <use> depth)
    stack = [(root, 'black', 'visible', 0)]
    visits = 0
    while stack and visits < MOST_VISITS:
        element, fill, visibility, uses = stack.pop()
        visits += 1
        kind = svg.local(element)
        # Only containers are walked into: defs, clipPath, mask, pattern, marker, symbol and text
        # are not, and their content counts only where a <use> reaches it.
        if kind is None or cascaded(sheet, element, 'display', 'inline') == 'none':
            continue
        fill = cascaded(sheet, element, 'fill', fill)
        visibility = cascaded(sheet, element, 'visibility', visibility)
        if kind in svg.CONTAINERS:
            stack.extend((child, fill, visibility, uses) for child in reversed(element))
        elif kind == 'use':
            target = use_target(element, ids)
            if target is None or uses >= USE_DEPTH:
                continue
            # A symbol is drawn only through <use>: its content, not the symbol element.
            reached = list(target) if svg.local(target) == 'symbol' else [target]
            stack.extend((child, fill, visibility, uses + 1) for child in reversed(reached))
        elif (kind in AREA_SHAPES and fill not in UNSEEN_FILLS and visibility not in ('hidden', 'collapse') and
              encloses_area(element, kind)):
            return True
    return False


def verdict(path):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError:
        return path, 'unreadable'
    return path, 'yes' if holds_filled_shape(root) else 'no'


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--jobs', type=int, default=1)
    parser.add_argument('file_list')
    parser.add_argument('out')
    args = parser.parse_args()
    files = [line.strip() for line in open(args.file_list, encoding='utf-8') if line.strip()]
    counts = collections.Counter()
    with multiprocessing.Pool(max(1, args.jobs)) as pool, open(args.out, 'w', encoding='utf-8') as out:
        for path, answer in pool.imap(verdict, files, chunksize=4):
            out.write('%s\t%s\n' % (path, answer))
            counts[answer] += 1
    for answer in ('yes', 'no', 'unreadable'):
        print('%s: %d' % (answer, counts[answer]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
