#!/usr/bin/env bash
# Runs every drawing of the openclipart collection through lumar nest, as the corpus tests do
# for their sample (run_corpus_file.py: a sound layout or one Turkish sentence with exit code
# 1, within the time limit and the memory cap), and summarises the outcomes. Not part of the
# test suite: the whole collection takes most of an hour on two cores.
#
#   [FILES=LIST] tests/corpus/run_collection.sh LUMAR OUT_FOLDER [JOBS [OPTION...]]
#
# FILES: run only the drawings listed in LIST, one path a line (DXF drawings as well; their
# checker needs PYTHON=/usr/bin/python3, which has ezdxf and shapely). OPTIONs (--carry-open,
# --no-holes, the sheet's --width and the like) go to run_corpus_file.py, which passes them on
# to lumar nest. With
# OUT_FOLDER/filled.tsv present (filled_shapes.py's verdicts), the summary also counts the
# files holding a closed, filled shape.
set -euo pipefail
lumar=$(realpath "$1")
out=$2
jobs=${3:-2}
shift $(( $# < 3 ? $# : 3 ))
here=$(dirname "$(realpath "$0")")
mkdir -p "$out/work"
if [ -n "${FILES:-}" ]; then
  grep -v '^[[:space:]]*$' "$FILES" > "$out/files.txt"
else
  find /usr/share/openclipart/svg -name '*.svg' | sort > "$out/files.txt"
fi
# One line per file: path, then the verdict line.
xargs -a "$out/files.txt" -P "$jobs" -I{} sh -c \
  'script=$1 lumar=$2 out=$3 file=$4; shift 4; work="$out/work/$$"
   line=$(${PYTHON:-python3} "$script" "$lumar" "$file" "$work" --seconds 60 --timeout 150 --memory-mb 1024 "$@" 2>&1 | head -1)
   rm -rf "$work"; printf "%s\t%s\n" "$file" "$line"' \
  sh "$here/run_corpus_file.py" "$lumar" "$out" {} "$@" > "$out/results.tsv"
if [ -f "$out/filled.tsv" ]; then
  python3 "$here/summarise_collection.py" "$out/results.tsv" "$out/filled.tsv"
else
  python3 "$here/summarise_collection.py" "$out/results.tsv"
fi
