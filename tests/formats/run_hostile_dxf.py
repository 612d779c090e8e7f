#!/usr/bin/env python3
"""Nests every hostile DXF file (hostile_dxf.py) under a time limit and a memory cap.

    run_hostile_dxf.py LUMAR WORK_DIR [--checker check_nested_dxf.py] [--jobs N] [--only TEXT]

Each file must end within SECONDS and under MEMORY bytes of address space, either with exit
code 0 and a written layout (checked by the checker when one is given and present) or with
exit code 1 and one Turkish sentence on standard error. A crash, a hang, another exit code,
an English or library text, or a layout the checker refuses fails the run. Prints one line
per failure and, at the end, the slowest files and the largest peak memories.
"""

import argparse
import concurrent.futures
import os
import resource
import subprocess
import sys
import threading
import time

SECONDS = 5
MEMORY = 1 << 30
SHEET = ["--width", "1000", "--height", "2000", "--gap", "9", "--border", "9"]
HERE = os.path.dirname(os.path.abspath(__file__))

# Texts that are not the program's own Turkish sentence: the fallback for foreign
# exceptions, the C++ runtime's and the sanitizers' words.
FOREIGN = ["Beklenmeyen hata", "terminate", "what()", "std::", "exception", "Assertion", "Segmentation", "core dumped",
           "out_of_range", "bad_alloc", "basic_string", "AddressSanitizer", "runtime error", "invalid version"]


UNJUDGED = []  # layouts the checker could not judge, with its reason


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY, MEMORY))


def run(lumar, path, out_dir, checker):
    """(problem or None, seconds, peak resident bytes) for one file."""
    name = os.path.basename(path)
    nested = os.path.join(out_dir, name[:-4] + ".nested.dxf")
    start = time.monotonic()
    process = subprocess.Popen([lumar, "nest", path, "-o", nested, "--no-improve", "--seconds", "3", *SHEET],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit_memory,
                               env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    killed = threading.Event()
    timer = threading.Timer(SECONDS, lambda: (killed.set(), process.kill()))
    timer.start()
    stderr = process.stderr.read()
    # wait4 rather than wait: it gives this process's own peak memory.
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    peak = usage.ru_maxrss * 1024
    if killed.is_set():
        return f"{name}: still running after {SECONDS} s", seconds, peak
    text = stderr.decode("utf-8", "replace").strip()
    code = process.returncode
    if code not in (0, 1):
        return f"{name}: exit code {code}: {text[:300]}", seconds, peak
    if code == 1:
        lines = text.splitlines()
        if len(lines) != 1 or not lines[0].startswith("lumar nest: "):
            return f"{name}: exit 1 without one sentence on standard error: {text[:300]!r}", seconds, peak
        if "Bellek yetmedi" in text:
            return f"{name}: ran out of its {MEMORY >> 20} MB before any limit refused it", seconds, peak
        foreign = [word for word in FOREIGN if word.lower() in text.lower()]
        if foreign:
            return f"{name}: not the program's own sentence ({foreign[0]}): {text[:300]}", seconds, peak
        return None, seconds, peak
    if not os.path.exists(nested):
        return f"{name}: exit 0 without a written layout", seconds, peak
    if checker:
        check = subprocess.run([sys.executable, checker, path, nested, *SHEET], capture_output=True, text=True,
                               timeout=120)
        if check.returncode == 2:  # ezdxf cannot read the source or draw a copy: nothing to check against
            UNJUDGED.append(f"{name}: {check.stdout.strip()[:200]}")
            return None, seconds, peak
        if check.returncode != 0:
            return f"{name}: the layout fails the check: {(check.stdout + check.stderr).strip()[:300]}", seconds, peak
    return None, seconds, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lumar")
    parser.add_argument("work")
    parser.add_argument("--checker", default=os.path.join(HERE, "check_nested_dxf.py"))
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--only", default="")
    args = parser.parse_args()

    files_dir = os.path.join(args.work, "files")
    out_dir = os.path.join(args.work, "nested")
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "hostile_dxf.py"), files_dir], check=True,
                   stdout=subprocess.DEVNULL)
    files = sorted(os.path.join(files_dir, f) for f in os.listdir(files_dir) if f.endswith(".dxf") and args.only in f)
    checker = args.checker if os.path.exists(args.checker) else None

    results = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run, args.lumar, f, out_dir, checker): f for f in files}
        for future in concurrent.futures.as_completed(futures):
            results[os.path.basename(futures[future])] = future.result()
    problems = sorted(p for p, _, _ in results.values() if p)
    for problem in problems:
        print(problem)
    slowest = sorted(results.items(), key=lambda r: -r[1][1])[:5]
    largest = sorted(results.items(), key=lambda r: -r[1][2])[:5]
    print("slowest: " + ", ".join(f"{n} {s:.2f} s" for n, (_, s, _) in slowest))
    print("largest: " + ", ".join(f"{n} {m / 2 ** 20:.0f} MB" for n, (_, _, m) in largest))
    for line in sorted(UNJUDGED):
        print("not judged: " + line)
    print(f"{len(files)} files, {len(problems)} failed" + ("" if checker else ", no layout checker present") +
          (f", {len(UNJUDGED)} layouts the checker could not judge" if UNJUDGED else ""))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
