#!/usr/bin/env python3
"""Runs `lumar nest` on one drawing nobody here wrote and judges the outcome.

A file passes when the program either writes a layout that the independent checker finds sound
(check_nested_svg.py for SVG, ../formats/check_nested_dxf.py for DXF, which needs ezdxf and shapely),
or exits with code 1 and one Turkish sentence on standard error; in both cases within the
time limit and the memory cap. Anything else fails: another exit code or a signal (a crash),
the time limit (a hang), more memory than the cap, English text, a layout the checker refuses.

    run_corpus_file.py LUMAR FILE.svg|FILE.dxf WORK_FOLDER [--seconds 5] [--timeout 90] [--memory-mb 512]
                       [--carry-open] [--no-holes] [--width MM] [--height MM] [--gap MM] [--border MM]

--carry-open and --no-holes are passed on to `lumar nest`.

Prints one line: the outcome, seconds and peak memory. Exit code 0 pass, 1 fail, 77 when the
file is not there (the corpus is not installed).
"""

import argparse
import os
import re
import resource
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_nested_svg  # noqa: E402

SHEET = {'width': 1000.0, 'height': 1000.0, 'gap': 2.0, 'border': 5.0}

# Words and marks of untranslated failures: the runtime's, the libraries', the script engine's.
ENGLISH = re.compile(r'\b(the|failed|error|errors|invalid|cannot|unexpected|exception|terminate|terminated|alloc|'
                     r'allocation|memory|called|unknown|undefined|null|not|is|of|std|what|line)\b|::', re.I)
# Every sentence the program writes has at least one of these Turkish stems.
TURKISH = re.compile(r'(ı|ğ|ş|ç|ö|ü|İ|Ğ|Ş|Ç|Ö|Ü|\b(yol|grup|nesne|kontur|dosya|b[oö]lge|kenar|par[cç]a|desteklen|'
                     r'kapal|okun|gerek|de[gğ]il|yok|[cç]ok|s[iı]n[iı]r|bellek|ge[cç]ersiz|bo[sş]|se[cç]|belge|'
                     r'[oö][gğ]e|a[cç][iı]l|kesi[sş]|temas|kural|say[iı]|de[gğ]er|bulun|gizli|kilit|betik))', re.I)


def turkish_sentence(message):
    """Whether the failure text is the program's own Turkish, with any item name set aside."""
    text = re.sub(r'<[^>]*>|"[^"]*"', ' ', message)  # element markup and quoted names
    for separator in (' \u2014 ', ' - '):  # "NAME — reason" (geometry), "NAME - reason" (bridge)
        if separator in text:
            text = text.split(separator, 1)[1]
    return bool(text.strip()) and not ENGLISH.search(text) and bool(TURKISH.search(text))


def run(args):
    if not os.path.isfile(args.file):
        print('SKIP: %s is not installed' % args.file)
        return 77
    os.makedirs(args.work, exist_ok=True)
    dxf = args.file.lower().endswith('.dxf')
    sheet = {'width': args.width, 'height': args.height, 'gap': args.gap, 'border': args.border}
    output = os.path.join(args.work, os.path.basename(args.file)[:-4] + ('.nested.dxf' if dxf else '.nested.svg'))
    if os.path.exists(output):
        os.remove(output)
    command = [args.lumar, 'nest', args.file, '-o', output, '--no-improve', '--threads', '1',
               '--seconds', str(args.seconds), '--width', str(sheet['width']), '--height', str(sheet['height']),
               '--gap', str(sheet['gap']), '--border', str(sheet['border'])]
    command += [flag for flag, wanted in (('--carry-open', args.carry_open), ('--no-holes', args.no_holes)) if wanted]
    cap = args.memory_mb << 20

    def limits():
        # Address space twice the cap: the backstop; the verdict is on the peak resident size.
        resource.setrlimit(resource.RLIMIT_AS, (2 * cap, 2 * cap))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=limits,
                               start_new_session=True)
    try:
        out, err = process.communicate(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        print('FAIL: no end within %d s (hang)' % args.timeout)
        return 1
    seconds = time.monotonic() - start
    # Peak resident size of the finished child (Linux reports kilobytes).
    peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    out, err = out.decode('utf-8', 'replace'), err.decode('utf-8', 'replace')
    measure = '%.1f s, %.0f MB' % (seconds, peak_mb)
    code = process.returncode

    if peak_mb > args.memory_mb:
        print('FAIL: %s over the %d MB cap' % (measure, args.memory_mb))
        return 1
    if code == 0:
        checker = argparse.Namespace(source=args.file, nested=output, tolerance=0.1, flatten=0.01, **sheet)
        try:
            if dxf:
                sys.path.insert(0, os.path.join(HERE, '..', 'formats'))
                import check_nested_dxf
                checker.rotation, checker.copies, checker.join_tolerance = 90, 1, 0.01
                copies, problems = check_nested_dxf.check(checker)
            else:
                copies, problems = check_nested_svg.check(checker)
        except Exception as error:  # the checker could not read what was written
            print('FAIL: %s; written file unreadable: %s' % (measure, error))
            return 1
        if problems:
            print('FAIL: %s; layout of %d copies refused:\n  %s' % (measure, len(copies), '\n  '.join(problems)))
            return 1
        print('PASS nested: %d copies, %s' % (len(copies), measure))
        return 0
    if code == 1:
        lines = [line for line in err.splitlines() if line.strip()]
        message = lines[-1] if lines else ''
        if len(lines) != 1 or not message.startswith('lumar nest: '):
            print('FAIL: %s; exit 1 without one message line: %r' % (measure, err))
            return 1
        message = message[len('lumar nest: '):]
        if not turkish_sentence(message):
            print('FAIL: %s; not a Turkish message: %s' % (measure, message))
            return 1
        print('PASS refused: %s (%s)' % (message, measure))
        return 0
    print('FAIL: %s; exit code %d (crash)\n%s' % (measure, code, err[-2000:]))
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('lumar')
    parser.add_argument('file')
    parser.add_argument('work')
    parser.add_argument('--seconds', type=float, default=5)
    parser.add_argument('--timeout', type=int, default=90)
    parser.add_argument('--memory-mb', type=int, default=512)
    parser.add_argument('--carry-open', action='store_true', help='passed on to lumar nest')
    parser.add_argument('--no-holes', action='store_true', help='passed on to lumar nest')
    for name in ('width', 'height', 'gap', 'border'):
        parser.add_argument('--' + name, type=float, default=SHEET[name], help='the sheet, mm (passed on)')
    return run(parser.parse_args())


if __name__ == '__main__':
    sys.exit(main())
