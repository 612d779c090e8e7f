#!/usr/bin/python3
"""Nests each example DXF drawing with lumar, checks the written file with check_nested_dxf.py
(ezdxf and shapely alone, without the program's code) and requires every part placed.

  dxf_round_trip.py LUMAR EXAMPLES_FOLDER WORK_FOLDER
"""
import argparse
import os
import subprocess
import sys

import ezdxf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_nested_dxf  # noqa: E402

JOBS = [
    # file, width, height, gap, border
    ("gaskets.dxf", 400, 300, 3, 5),
    ("brackets.dxf", 200, 200, 2, 4),
    ("splines.dxf", 300, 200, 2, 4),
    ("blocks.dxf", 300, 200, 2, 4),
    ("inch.dxf", 400, 300, 2, 4),
]


def source_parts(path, args):
    """The parts of the drawing by the checker's reading, the layer NOTES left out."""
    doc = ezdxf.readfile(path)
    scale = check_nested_dxf.units_to_mm(doc)
    entities = [e for e in doc.modelspace() if e.dxf.layer != "NOTES"]
    prims = [check_nested_dxf.primitives(e) for e in entities]
    parts, _, _ = check_nested_dxf.group_parts(entities, [i for i, p in enumerate(prims) if p], prims,
                                               args.join_tolerance / scale, args.flatten / scale, True)
    return parts


def check(lumar, folder, work, name, width, height, gap, border):
    source_path = os.path.join(folder, name)
    output = os.path.join(work, name.replace(".dxf", ".nested.dxf"))
    run = subprocess.run([lumar, "nest", source_path, "--width", str(width), "--height", str(height), "--gap", str(gap),
                          "--border", str(border), "--seconds", "3", "--no-improve", "-o", output],
                         capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout + run.stderr

    args = argparse.Namespace(source=source_path, nested=output, width=width, height=height, gap=gap, border=border,
                              rotation=90, copies=1, tolerance=0.1, flatten=0.01, join_tolerance=0.01)
    copies, problems = check_nested_dxf.check(args)
    assert not problems, "%s:\n  %s" % (name, "\n  ".join(problems))
    expected = len(source_parts(source_path, args))
    assert len(copies) == expected, "%s: %d copies of %d parts" % (name, len(copies), expected)
    print(f"{name}: {len(copies)} copies, moved rigidly, within the border, gaps kept")


def main():
    lumar, folder, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    for job in JOBS:
        check(lumar, folder, work, *job)


if __name__ == "__main__":
    main()
