#!/usr/bin/env python3
"""Writes a fixed set of hostile DXF files into a folder: the same files on every run.

Each file is a small sound drawing (a few closed shapes that nest) with one thing wrong or
extreme in it: counts that overflow or lie, numbers that are no numbers, endless or huge
curves, long lines, deep or wide chains of block references, missing sections, cut-off
files, binary junk, odd line ends, odd groups, and random mutations of a sound file.

    hostile_dxf.py OUT_DIR        writes OUT_DIR/<class>_<case>.dxf and prints the count
"""

import os
import random
import sys

# --- building blocks -----------------------------------------------------------------------


def groups(*pairs):
    """(code, value) pairs as DXF text."""
    return "".join(f"{code}\n{value}\n" for code, value in pairs)


# The subclass markers of an R2000 file, so that strict readers take the sound parts.
SUBCLASS = {"LWPOLYLINE": "AcDbPolyline", "CIRCLE": "AcDbCircle", "ARC": "AcDbCircle", "ELLIPSE": "AcDbEllipse",
            "SPLINE": "AcDbSpline", "LINE": "AcDbLine", "INSERT": "AcDbBlockReference", "LEADER": "AcDbLeader",
            "HATCH": "AcDbHatch", "TEXT": "AcDbText", "MTEXT": "AcDbMText", "POLYLINE": "AcDb2dPolyline",
            "VERTEX": "AcDbVertex"}


HANDLES = iter(range(0x100, 1 << 62))
MODEL_SPACE = "1F"  # the handle of the model space's block record, which entities name as their owner


def entity(kind, *pairs, handle=None, layer="0"):
    """An entity with its own handle (the next free one unless given) and subclass markers."""
    head = [(0, kind), (5, handle if handle is not None else f"{next(HANDLES):X}"), (330, MODEL_SPACE)]
    head += [(100, "AcDbEntity"), (8, layer)]
    if kind in SUBCLASS:
        head.append((100, SUBCLASS[kind]))
    return groups(*head, *pairs)


def circle(x=0, y=0, r=10, **kw):
    return entity("CIRCLE", (10, x), (20, y), (30, 0), (40, r), **kw)


def rectangle(x=0, y=0, w=30, h=20, **kw):
    return lwpolyline([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], **kw)


def lwpolyline(points, closed=True, count=None, bulge=None, **kw):
    pairs = [(90, len(points) if count is None else count), (70, 1 if closed else 0)]
    for x, y in points:
        pairs += [(10, x), (20, y)]
        if bulge is not None:
            pairs.append((42, bulge))
    return entity("LWPOLYLINE", *pairs, **kw)


def spline_control(controls, degree=3, knots=None, closed=False, counts=None, weights=None, **kw):
    if knots is None:
        inner = len(controls) - degree - 1
        knots = [0] * (degree + 1) + [i + 1 for i in range(inner)] + [inner + 1] * (degree + 1)
    counts = counts or {}
    pairs = [(70, 9 if closed else 8), (71, degree), (72, counts.get(72, len(knots))),
             (73, counts.get(73, len(controls))), (74, counts.get(74, 0))]
    pairs += [(40, k) for k in knots]
    if weights:
        pairs += [(41, w) for w in weights]
    for x, y in controls:
        pairs += [(10, x), (20, y), (30, 0)]
    return entity("SPLINE", *pairs, **kw)


def spline_fit(points, closed=False, count=None, **kw):
    pairs = [(70, 9 if closed else 8), (71, 3), (72, 0), (73, 0), (74, len(points) if count is None else count)]
    for x, y in points:
        pairs += [(11, x), (21, y), (31, 0)]
    return entity("SPLINE", *pairs, **kw)


def ellipse(start=0.0, end=6.283185307179586, ratio=0.5, major=(20, 0), **kw):
    return entity("ELLIPSE", (10, 50), (20, 50), (30, 0), (11, major[0]), (21, major[1]), (31, 0), (40, ratio),
                  (41, start), (42, end), **kw)


def arc(start=0, end=90, r=10, **kw):
    return entity("ARC", (10, 0), (20, 0), (30, 0), (40, r), (100, "AcDbArc"), (50, start), (51, end), **kw)


def line(x1, y1, x2, y2, **kw):
    return entity("LINE", (10, x1), (20, y1), (30, 0), (11, x2), (21, y2), (31, 0), **kw)


def insert(name, x=0, y=0, **kw):
    return entity("INSERT", (2, name), (10, x), (20, y), (30, 0), **kw)


def block(name, content):
    return groups((0, "BLOCK"), (8, "0"), (2, name), (70, 0), (10, 0), (20, 0), (30, 0), (3, name)) + content + \
        groups((0, "ENDBLK"), (8, "0"))


def leader(points, count=None, **kw):
    pairs = [(71, 1), (72, 0), (73, 3), (76, len(points) if count is None else count)]
    for x, y in points:
        pairs += [(10, x), (20, y), (30, 0)]
    return entity("LEADER", *pairs, **kw)


def hatch(count_loops=1, edges=4, codes=None, **kw):
    codes = codes or {}
    pairs = [(10, 0), (20, 0), (30, 0), (2, "SOLID"), (70, 1), (71, 0), (91, codes.get(91, count_loops))]
    for _ in range(count_loops):
        pairs += [(92, 1), (93, codes.get(93, edges))]
        for i in range(edges):
            pairs += [(72, 1), (10, i), (20, 0), (11, i + 1), (21, 0)]
        pairs.append((97, 0))
    pairs += [(75, 0), (76, 1), (98, codes.get(98, 0))]
    return entity("HATCH", *pairs, **kw)


SOUND = circle(0, 0, 10) + rectangle(40, 0) + circle(100, 0, 5)


def document(entities=SOUND, blocks="", header=None, layers=("0", "L1")):
    header = header if header is not None else groups((9, "$ACADVER"), (1, "AC1015"), (9, "$HANDSEED"),
                                                      (5, "4000000000000000"), (9, "$INSUNITS"), (70, 4))
    tables = groups((0, "SECTION"), (2, "TABLES"), (0, "TABLE"), (2, "LAYER"), (70, len(layers)))
    for name in layers:
        tables += groups((0, "LAYER"), (2, name), (70, 0), (62, 7), (6, "CONTINUOUS"))
    tables += groups((0, "ENDTAB"), (0, "TABLE"), (2, "BLOCK_RECORD"), (5, "1"), (100, "AcDbSymbolTable"), (70, 2))
    for name, handle in (("*Model_Space", MODEL_SPACE), ("*Paper_Space", "1E")):
        tables += groups((0, "BLOCK_RECORD"), (5, handle), (330, "1"), (100, "AcDbSymbolTableRecord"),
                         (100, "AcDbBlockTableRecord"), (2, name))
    tables += groups((0, "ENDTAB"), (0, "ENDSEC"))
    return (groups((0, "SECTION"), (2, "HEADER")) + header + groups((0, "ENDSEC")) + tables +
            groups((0, "SECTION"), (2, "BLOCKS")) + blocks + groups((0, "ENDSEC")) +
            groups((0, "SECTION"), (2, "ENTITIES")) + entities + groups((0, "ENDSEC"), (0, "EOF")))


# --- the classes -----------------------------------------------------------------------------

# Counts as files write them wrongly: none, too few, too many, and values that overflow
# 16-, 32- and 64-bit arithmetic (2^30 + 1 and 2^32 / 3 overflow 4 n and 3 n in int).
BAD_COUNTS = [-1, -2147483648, 0, 1, 2, 3, 5, 65535, 65536, 1073741825, 1431655766, 2147483647, 2147483648,
              4294967297, 9223372036854775807, "99999999999999999999999"]

SQUARE = [(0, 0), (30, 0), (30, 30), (0, 30)]
CONTROLS = [(0, 0), (10, 20), (30, 20), (40, 0), (30, -20), (10, -20), (0, 0)]
FITS = [(0, 0), (10, 10), (20, 0), (30, 10), (40, 0)]


def counted_entities():
    """Every counted group of every entity dxflib reads, at every bad count."""
    cases = {}
    for n in BAD_COUNTS:
        cases[f"lwpolyline90_{n}"] = lwpolyline(SQUARE, count=n)
        cases[f"spline72_{n}"] = spline_control(CONTROLS, counts={72: n})
        cases[f"spline73_{n}"] = spline_control(CONTROLS, counts={73: n})
        cases[f"spline74_{n}"] = spline_control(CONTROLS, counts={74: n})
        cases[f"splinefit74_{n}"] = spline_fit(FITS, count=n)
        cases[f"leader76_{n}"] = leader([(0, 0), (10, 10), (20, 10)], count=n)
        for code in (91, 93, 98):
            cases[f"hatch{code}_{n}"] = hatch(codes={code: n})
        cases[f"insert70_{n}"] = entity("INSERT", (2, "B"), (10, 0), (20, 60), (30, 0), (70, n), (71, 2), (44, 50),
                                        (45, 50))
        cases[f"polyline_vertices_{n}"] = entity("POLYLINE", (66, 1), (70, 1), (71, n), (72, n)) + \
            "".join(entity("VERTEX", (10, x), (20, y), (70, 0)) for x, y in SQUARE) + groups((0, "SEQEND"))
    blocks = block("B", circle(0, 0, 5))
    return {name: document(SOUND + body, blocks) for name, body in cases.items()}


BAD_NUMBERS = ["nan", "NaN", "inf", "-inf", "1e309", "-1e309", "1e300", "-1e300", "1e17", "4.9e-324", "--1", "1,5",
               "0x10", "", " ", "1e", "1.2.3", "+", "." , "9" * 400, "1e-400"]


def bad_numbers():
    """Numbers that are no numbers, or huge ones, in the groups that hold them."""
    cases = {}
    for i, value in enumerate(BAD_NUMBERS):
        cases[f"circle10_{i}"] = entity("CIRCLE", (10, value), (20, 0), (40, 5))
        cases[f"circle40_{i}"] = entity("CIRCLE", (10, 0), (20, 0), (40, value))
        cases[f"lwpoly20_{i}"] = lwpolyline([(0, 0), (10, 0), (10, value), (0, 10)])
        cases[f"lwpoly42_{i}"] = lwpolyline(SQUARE, bulge=value)
        cases[f"arc50_{i}"] = entity("ARC", (10, 0), (20, 0), (40, 5), (50, value), (51, 90))
        cases[f"insert50_{i}"] = insert("B", 0, 60) + groups((50, value))
        cases[f"insert41_{i}"] = insert("B", 0, 60) + groups((41, value))
        cases[f"ellipse40_{i}"] = entity("ELLIPSE", (10, 0), (20, 0), (11, 10), (21, 0), (40, value))
        cases[f"spline40_{i}"] = spline_control(CONTROLS).replace("40\n1\n", f"40\n{value}\n", 1)
        cases[f"spline41_{i}"] = spline_control(CONTROLS, weights=[1, value, 1, 1, 1, 1, 1])
        cases[f"extrusion230_{i}"] = entity("CIRCLE", (10, 0), (20, 0), (40, 5), (230, value))
        cases[f"int70_{i}"] = entity("LWPOLYLINE", (90, 4), (70, value), *[(c, v) for x, y in SQUARE
                                                                           for c, v in ((10, x), (20, y))])
    blocks = block("B", circle(0, 0, 5))
    return {name: document(SOUND + body, blocks) for name, body in cases.items()}


def curves():
    """Endless and huge arc, ellipse and spline parameters; splines of many points."""
    cases = {}
    for i, (start, end) in enumerate([(1e17, 0), (0, 1e17), (-1e300, 1e300), (1e300, -1e300), (1e6, 0),
                                      (7, -7), (0, 0), (1e-300, 0), (-1e17, -1e17), (3, 1.7976931348623157e308)]):
        cases[f"ellipse_params_{i}"] = ellipse(start, end)
    for i, ratio in enumerate([0, -1, 1e300, 1e-300, 2]):
        cases[f"ellipse_ratio_{i}"] = ellipse(ratio=ratio)
    cases["ellipse_no_axis"] = ellipse(major=(0, 0))
    for i, (start, end, r) in enumerate([(1e300, -1e300, 10), (0, 360, 0), (0, 90, -5), (0, 90, 1e300),
                                         (1.7976931348623157e308, -1.7976931348623157e308, 1), (1e17, 0, 5)]):
        cases[f"arc_{i}"] = arc(start, end, r)
    for i, bulge in enumerate([1e300, -1e300, 1e-300, 1e17]):
        cases[f"bulge_{i}"] = lwpolyline(SQUARE, bulge=bulge)
    for degree in (-1, 0, 1, 2, 4, 99, 2147483647):
        cases[f"spline_degree_{degree}"] = spline_control(CONTROLS).replace("71\n3\n", f"71\n{degree}\n", 1)
    cases["spline_knots_down"] = spline_control(CONTROLS, knots=[5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0])
    cases["spline_knots_flat"] = spline_control(CONTROLS, knots=[0] * 11)
    cases["spline_weights_zero"] = spline_control(CONTROLS, weights=[0] * 7)
    cases["spline_weights_negative"] = spline_control(CONTROLS, weights=[1, -1, 1, -1, 1, -1, 1])
    cases["spline_no_points"] = entity("SPLINE", (70, 8), (71, 3), (72, 0), (73, 0), (74, 0))
    cases["spline_one_fit"] = spline_fit([(0, 0)])
    cases["spline_same_fits"] = spline_fit([(5, 5)] * 40)
    cases["spline_fit_tangents_huge"] = spline_fit(FITS).replace("74\n", "12\n1e300\n22\n1e300\n74\n", 1)
    wave = lambda n: [(i * 0.01, (i % 7) * 0.01) for i in range(n)]
    for n in (12500, 12501, 150000, 200001):
        cases[f"spline_controls_{n}"] = spline_control(wave(n))
        cases[f"spline_rational_{n}"] = spline_control(wave(n), weights=[1 + (i % 3) for i in range(n)])
    for n in (20000, 100000, 200001):
        cases[f"spline_fits_{n}"] = spline_fit(wave(n))
    cases["lwpolyline_200000"] = lwpolyline([(i * 0.001, (i % 2) * 0.001) for i in range(200000)], closed=False)
    return {name: document(SOUND + body) for name, body in cases.items()}


def inserts():
    """Deep, wide, self-referencing and numerous block references."""
    cases = {}
    for depth in (8, 31, 32, 33, 64, 1000, 20000):
        blocks = block("B0", circle(0, 0, 5)) + "".join(block(f"B{i}", insert(f"B{i - 1}")) for i in range(1, depth))
        cases[f"chain_{depth}"] = document(SOUND + insert(f"B{depth - 1}", 0, 60), blocks)
    for width, depth in ((2, 25), (2, 6), (2, 15), (10, 7), (1000, 2), (30, 3), (3, 200)):
        blocks = block("W0", circle(0, 0, 1))
        for level in range(1, depth + 1):
            blocks += block(f"W{level}", "".join(insert(f"W{level - 1}", 3 * i, 0) for i in range(width)))
        cases[f"fanout_{width}x{depth}"] = document(SOUND + insert(f"W{depth}", 0, 60), blocks)
    cases["self_insert"] = document(SOUND + insert("S"), block("S", insert("S")))
    cases["loop_of_two"] = document(SOUND + insert("A"), block("A", insert("B")) + block("B", insert("A")))
    cases["loop_unreached"] = document(SOUND, block("A", insert("A")))
    cases["missing_block"] = document(SOUND + insert("NOWHERE"))
    cases["empty_name"] = document(SOUND + insert(""))
    for rows in (2, 1000000, 2147483647):
        cases[f"array_{rows}"] = document(
            SOUND + entity("INSERT", (2, "B"), (10, 0), (20, 60), (70, rows), (71, rows), (44, 10), (45, 10)),
            block("B", circle(0, 0, 1)))
    cases["inserts_200000"] = document(SOUND + "".join(insert("B", i * 3, 100) for i in range(200000)),
                                       block("B", circle(0, 0, 1)))
    cases["inserts_of_big_block"] = document(
        SOUND + "".join(insert("B", i * 300, 100) for i in range(100)),
        block("B", "".join(circle(i * 3, 0, 1) for i in range(1000))))
    cases["block_not_closed"] = SOUND_HEAD + groups((0, "SECTION"), (2, "BLOCKS"), (0, "BLOCK"), (2, "X")) + \
        circle() + groups((0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES")) + insert("X") + SOUND + \
        groups((0, "ENDSEC"), (0, "EOF"))
    return cases


SOUND_HEAD = groups((0, "SECTION"), (2, "HEADER"), (9, "$INSUNITS"), (70, 4), (0, "ENDSEC"))


def many():
    """Drawings of very many entities."""
    cases = {}
    # Beyond the group limit within the size limit, and beyond the size limit.
    cases["circles_400000"] = document("".join(circle(i % 1000 * 3, i // 1000 * 3, 1) for i in range(400000)))
    cases["lines_1000000"] = document("".join(line(i, 0, i + 1, 0) for i in range(1000000)))
    cases["circles_25000"] = document("".join(circle(i % 100 * 3, i // 100 * 3, 1) for i in range(25000)))
    cases["texts_300000"] = document(SOUND + "".join(entity("TEXT", (10, 0), (20, 0), (40, 1), (1, "x"))
                                                     for _ in range(300000)))
    # Blocks never inserted whose half-circle bulges make a million curve pieces between them.
    cases["stored_pieces"] = document(SOUND, "".join(
        block(f"P{b}", lwpolyline([(i, 0) for i in range(10002)], closed=False, bulge=1)) for b in range(50)))
    cases["tiny_groups"] = document(SOUND + groups(*[(999, "x")] * 4100000))
    return cases


def long_lines():
    cases = {}
    for n in (1023, 1024, 1100, 100000, 3000000):
        cases[f"layer_name_{n}"] = document(circle(layer="L" * n) + SOUND)
        cases[f"comment_{n}"] = document(SOUND).replace("0\nSECTION\n", f"999\n{'c' * n}\n0\nSECTION\n", 1)
    cases["code_line_spaces"] = document(SOUND).replace("0\nEOF", " " * 5000 + "0\nEOF")
    cases["number_long"] = document(SOUND + entity("CIRCLE", (10, "0." + "1" * 5000), (20, 0), (40, 5)))
    cases["no_newline_at_all"] = document(SOUND).replace("\n", " ")
    return cases


def structure():
    """Missing sections, odd groups, comments, encodings and line ends."""
    sound = document()
    cases = {
        "empty": "",
        "one_newline": "\n",
        "only_eof": groups((0, "EOF")),
        "section_only": groups((0, "SECTION")),
        "no_eof": sound[: sound.rindex("0\nEOF")],
        "no_entities": document().replace("2\nENTITIES", "2\nNOTHING"),
        "no_header": sound[sound.index("0\nSECTION\n2\nTABLES"):],
        "no_tables": sound.replace("2\nTABLES", "2\nJUNK"),
        "entities_outside_section": groups((0, "SECTION"), (2, "HEADER"), (0, "ENDSEC")) + SOUND + groups((0, "EOF")),
        "two_entities_sections": sound.replace("0\nEOF", groups((0, "SECTION"), (2, "ENTITIES")) + SOUND +
                                               groups((0, "ENDSEC"), (0, "EOF"))),
        "endsec_missing": sound.replace("0\nENDSEC\n0\nEOF", "0\nEOF"),
        "eof_twice": sound + groups((0, "EOF")),
        "data_after_eof": sound + SOUND,
        "value_missing": sound + "0",
        "code_not_number": sound.replace("8\n0\n", "x\n0\n", 1),
        "code_negative": document(SOUND + groups((-5, "x"), (-1, "y"))),
        "code_huge": document(SOUND + groups((2147483648, "x"))),
        "code_float": document(SOUND + groups(("10.5", "x"))),
        "code_1071": document(SOUND + groups((1071, "99999999999"), (1070, "-99999"))),
        "code_99999": document(SOUND + groups((99999, "x"))),
        "setting_code_9_in_entity": document(SOUND + entity("LWPOLYLINE", (90, 4), (9, "LWPOLYLINE"),
                                                            (10, 0), (20, 0))),
        "duplicate_points": document(SOUND + entity("CIRCLE", (10, 0), (10, 5), (20, 0), (20, 7), (40, 5), (40, 9))),
        "duplicate_layer": document(SOUND + entity("CIRCLE", (8, "L1"), (8, "L2"), (10, 0), (20, 0), (40, 5))),
        "handle_junk": document(SOUND + circle(handle="ZZZZ") + circle(handle="-1") + circle(handle="F" * 40)),
        "comment_dxflib": document().replace("0\nSECTION\n", "999\ndxflib\n0\nSECTION\n", 1),
        "comment_dxflib_dot": document().replace("0\nSECTION\n", "999\ndxflib.\n0\nSECTION\n", 1),
        "comment_dxflib_version": document().replace("0\nSECTION\n", "999\ndxflib 3.26.4\n0\nSECTION\n", 1),
        "comment_dxflib_inside": document(SOUND + groups((999, "dxflib"))),
        "crlf": sound.replace("\n", "\r\n"),
        "cr_only": sound.replace("\n", "\r"),
        "mixed_eol": "".join(ln + ("\r\n" if i % 3 else "\n") for i, ln in enumerate(sound.split("\n"))),
        "lf_cr": sound.replace("\n", "\n\r"),
        "utf16": sound,
        "utf8_bom": "\ufeff" + sound,
        "tabs": sound.replace("\n", "\t\n"),
        "binary_sentinel": "AutoCAD Binary DXF\r\n\x1a\x00" + sound,
        "nul_inside": sound.replace("8\n0\n", "8\n0\x00zz\n", 1),
        "lowercase_types": document(SOUND.replace("CIRCLE", "circle").replace("LWPOLYLINE", "lwpolyline")),
        "seqend_alone": document(SOUND + groups((0, "SEQEND"))),
        "vertex_alone": document(SOUND + entity("VERTEX", (10, 1), (20, 1))),
        "polyline_no_seqend": document(SOUND + entity("POLYLINE", (66, 1), (70, 1)) +
                                       entity("VERTEX", (10, 0), (20, 0)) + entity("VERTEX", (10, 9), (20, 0))),
        "endblk_alone": document(SOUND, groups((0, "ENDBLK"))),
        "block_in_entities": document(SOUND + groups((0, "BLOCK"), (2, "Q"), (0, "ENDBLK"))),
        "insunits_bad": document(header=groups((9, "$INSUNITS"), (70, 99))),
        "insunits_huge": document(header=groups((9, "$INSUNITS"), (70, 2147483648))),
        "header_var_empty": document(header=groups((9, "$"), (9, ""), (9, "$X"))),
        "layer_no_name": document(layers=("",)),
        "xrecord": document(SOUND).replace("0\nEOF", groups((0, "SECTION"), (2, "OBJECTS"), (0, "XRECORD"), (5, "A"),
                                                            (280, 1), (70, 99999999999), (10, "1e300"), (1, "x"),
                                                            (0, "ENDSEC"), (0, "EOF"))),
        "dictionary": document(SOUND).replace("0\nEOF", groups((0, "SECTION"), (2, "OBJECTS"), (0, "DICTIONARY"),
                                                               (5, "B"), (3, "x"), (350, "Q"), (0, "ENDSEC"),
                                                               (0, "EOF"))),
        "mtext_chunks": document(SOUND + entity("MTEXT", (10, 0), (20, 0), (40, 1),
                                                *[(3, "x" * 250)] * 2000, (1, "end"))),
        "dimension_types": document(SOUND + "".join(entity("DIMENSION", (70, t), (10, 0), (20, 0))
                                                    for t in range(-2, 10))),
        "image": document(SOUND + entity("IMAGE", (10, 0), (20, 0), (11, 1e300), (340, "ZZ"))),
    }
    rng = random.Random(7)
    cases["random_bytes"] = "".join(chr(rng.randrange(256)) for _ in range(5000))
    cases["random_after_section"] = "0\nSECTION\n" + "".join(chr(rng.randrange(256)) for _ in range(5000))
    cases["random_groups"] = "0\nSECTION\n" + "".join(f"{rng.randrange(-10, 1100)}\n{rng.random() * 10 ** rng.randrange(-5, 300)}\n"
                                                    for _ in range(2000)) + "0\nEOF\n"
    cases["random_entity_groups"] = document(SOUND + "".join(
        groups((0, rng.choice(["LWPOLYLINE", "SPLINE", "LEADER", "HATCH", "ELLIPSE", "ARC", "INSERT", "POLYLINE",
                               "VERTEX", "SEQEND", "MTEXT"])),
               *[(rng.choice([2, 8, 10, 20, 40, 41, 42, 50, 51, 70, 71, 72, 73, 74, 76, 90, 91, 92, 93]),
                  rng.choice([0, 1, 3, -1, 2.5, 1e20, 65536, 1073741825]))
                 for _ in range(rng.randrange(1, 30))]) for _ in range(300)))
    return cases


def truncations():
    """A sound drawing with blocks, cut at many places."""
    sound = document(SOUND + insert("B", 0, 60) + spline_control(CONTROLS) + spline_fit(FITS) +
                     ellipse() + arc(), block("B", circle(0, 0, 5)))
    cases = {}
    for k in range(60):
        cut = len(sound) * (k + 1) // 61
        cases[f"cut_{k:02d}"] = sound[:cut]
    return cases


def mutations():
    """Random line-level mutations of a sound drawing: deleted, doubled, swapped and replaced lines."""
    sound = document(SOUND + insert("B", 0, 60) + spline_control(CONTROLS) + spline_fit(FITS) + ellipse() +
                     lwpolyline(SQUARE, bulge=0.3) + leader([(0, 0), (5, 5)]) + hatch(),
                     block("B", circle(0, 0, 5) + insert("C")) + block("C", rectangle(0, 0, 3, 3)))
    lines = sound.split("\n")
    values = ["0", "-1", "1e300", "nan", "2147483648", "1073741825", "SPLINE", "LWPOLYLINE", "INSERT", "B", "EOF",
              "SECTION", "ENDSEC", "", "999", "9", "$X"]
    rng = random.Random(22)
    cases = {}
    for k in range(150):
        mutated = list(lines)
        for _ in range(rng.randrange(1, 6)):
            at = rng.randrange(len(mutated))
            action = rng.randrange(4)
            if action == 0:
                del mutated[at]
            elif action == 1:
                mutated.insert(at, mutated[at])
            elif action == 2:
                other = rng.randrange(len(mutated))
                mutated[at], mutated[other] = mutated[other], mutated[at]
            else:
                mutated[at] = rng.choice(values)
        cases[f"mutation_{k:03d}"] = "\n".join(mutated)
    return cases


CLASSES = {
    "count": counted_entities,
    "number": bad_numbers,
    "curve": curves,
    "insert": inserts,
    "many": many,
    "long": long_lines,
    "structure": structure,
    "cut": truncations,
    "mutation": mutations,
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    count = 0
    for prefix, make in CLASSES.items():
        for name, text in make().items():
            # Text in Latin-1 keeps every character one byte; UTF-16 is written as such.
            data = text.encode("utf-16") if name == "utf16" else \
                text.encode("utf-8") if name == "utf8_bom" else text.encode("latin-1")
            with open(os.path.join(out, f"{prefix}_{name}.dxf"), "wb") as f:
                f.write(data)
            count += 1
    print(count)


if __name__ == "__main__":
    main()
