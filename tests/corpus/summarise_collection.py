#!/usr/bin/env python3
"""Summarises run_collection.sh's results: outcomes, refusals by reason, the slowest and the
largest files.

    summarise_collection.py results.tsv
"""
import collections
import re
import sys

# Refusals that say the file holds nothing to nest: no closed, filled shape was selectable.
NOTHING_TO_NEST = ("Illustrator'da kapali vektorleri secin.", "Secimde islenebilir nesne yok.")


def main(path):
    rows = [line.rstrip('\n').split('\t', 1) for line in open(path, encoding='utf-8') if '\t' in line]
    outcomes = collections.Counter()
    reasons = collections.Counter()
    measured = []
    for file, verdict in rows:
        m = re.search(r'([\d.]+) s, (\d+) MB', verdict)
        if m:
            measured.append((float(m.group(1)), int(m.group(2)), file))
        if verdict.startswith('PASS nested'):
            outcomes['nested'] += 1
        elif verdict.startswith('PASS refused'):
            message = re.sub(r' \([\d.]+ s, \d+ MB\)$', '', verdict[len('PASS refused: '):])
            kind = 'refused, nothing to nest' if message in NOTHING_TO_NEST else 'refused'
            outcomes[kind] += 1
            # The reason without the item's name.
            reason = re.split(r' \u2014 | - ', message, maxsplit=1)[-1]
            reason = re.sub(r'\d+', 'N', reason)
            reasons[reason] += 1
        else:
            outcomes['FAIL'] += 1
            print('FAIL', file, verdict)
    total = len(rows)
    print(f'files: {total}')
    for kind, count in outcomes.most_common():
        print(f'  {kind}: {count}')
    holding = total - outcomes['refused, nothing to nest']
    if holding:
        print(f'nested among files with something to nest: {outcomes["nested"]} / {holding} '
              f'= {100.0 * outcomes["nested"] / holding:.1f} %')
    print('refusals by reason:')
    for reason, count in reasons.most_common():
        print(f'  {count:5d}  {reason}')
    print('slowest:')
    for seconds, mb, file in sorted(measured, reverse=True)[:5]:
        print(f'  {seconds:6.1f} s  {mb:5d} MB  {file}')
    print('largest:')
    for seconds, mb, file in sorted(measured, key=lambda m: -m[1])[:5]:
        print(f'  {mb:5d} MB  {seconds:6.1f} s  {file}')


if __name__ == '__main__':
    main(sys.argv[1])
