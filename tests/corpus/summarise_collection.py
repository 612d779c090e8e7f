#!/usr/bin/env python3
"""Summarises run_collection.sh's results: outcomes, refusals by reason, the slowest and the
largest files; given filled_shapes.py's verdicts as well, the share nested among the files
holding a closed, filled shape and those files' refusals by reason.

    summarise_collection.py results.tsv [filled.tsv]
"""
import collections
import re
import sys

# Refusals that say the file holds nothing to nest: no closed, filled shape was selectable.
NOTHING_TO_NEST = ("Illustrator'da kapali vektorleri secin.", "Secimde islenebilir nesne yok.",
                   "DXF dosyasında kapalı şekil yok.")


class Tally:
    def __init__(self):
        self.outcomes = collections.Counter()
        self.reasons = collections.Counter()

    def add(self, verdict):
        if verdict.startswith('PASS nested'):
            self.outcomes['nested'] += 1
        elif verdict.startswith('PASS refused'):
            message = re.sub(r' \([\d.]+ s, \d+ MB\)$', '', verdict[len('PASS refused: '):])
            kind = 'refused, nothing to nest' if message in NOTHING_TO_NEST else 'refused'
            self.outcomes[kind] += 1
            # The reason without the item's name.
            reason = re.split(r' \u2014 | - ', message, maxsplit=1)[-1]
            reason = re.sub(r'\d+', 'N', reason)
            self.reasons[reason] += 1
        else:
            self.outcomes['FAIL'] += 1

    def print_reasons(self, heading):
        print(heading)
        for reason, count in self.reasons.most_common():
            print(f'  {count:5d}  {reason}')


def share(part, whole):
    return f'{part} / {whole} = {100.0 * part / whole:.1f} %'


def read_filled(path):
    """filled_shapes.py's verdict (yes, no, unreadable) by file."""
    rows = (line.rstrip('\n').split('\t') for line in open(path, encoding='utf-8'))
    return {row[0]: row[1] for row in rows if len(row) == 2}


def summarise_filled(rows, filled):
    holding = Tally()
    unknown = 0
    for file, verdict in rows:
        if file not in filled:
            unknown += 1
        elif filled[file] == 'yes':
            holding.add(verdict)
    whole = sum(holding.outcomes.values())
    if unknown:
        print(f'files without a filled-shape verdict: {unknown}')
    if whole:
        print(f'nested among files holding a closed, filled shape: {share(holding.outcomes["nested"], whole)}')
        for kind, count in holding.outcomes.most_common():
            print(f'  {kind}: {count}')
    holding.print_reasons('refusals by reason among files holding a closed, filled shape:')


def main(path, filled_path=None):
    rows = [line.rstrip('\n').split('\t', 1) for line in open(path, encoding='utf-8') if '\t' in line]
    tally = Tally()
    measured = []
    for file, verdict in rows:
        m = re.search(r'([\d.]+) s, (\d+) MB', verdict)
        if m:
            measured.append((float(m.group(1)), int(m.group(2)), file))
        tally.add(verdict)
        if not verdict.startswith('PASS'):
            print('FAIL', file, verdict)
    total = len(rows)
    print(f'files: {total}')
    for kind, count in tally.outcomes.most_common():
        print(f'  {kind}: {count}')
    holding = total - tally.outcomes['refused, nothing to nest']
    if holding:
        print(f'nested among files with something to nest: {share(tally.outcomes["nested"], holding)}')
    tally.print_reasons('refusals by reason:')
    print('slowest:')
    for seconds, mb, file in sorted(measured, reverse=True)[:5]:
        print(f'  {seconds:6.1f} s  {mb:5d} MB  {file}')
    print('largest:')
    for seconds, mb, file in sorted(measured, key=lambda m: -m[1])[:5]:
        print(f'  {mb:5d} MB  {seconds:6.1f} s  {file}')
    if filled_path:
        summarise_filled(rows, read_filled(filled_path))


if __name__ == '__main__':
    main(*sys.argv[1:3])
