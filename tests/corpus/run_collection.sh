#!/usr/bin/env bash
# Runs every drawing of the openclipart collection through lumar nest, as the corpus tests do
# for their sample (run_corpus_file.py: a sound layout or one Turkish sentence with exit code
# 1, within the time limit and the memory cap), and summarises the outcomes. Not part of the
# test suite: the whole collection takes most of an hour on two cores.
#
#   tests/corpus/run_collection.sh LUMAR OUT_FOLDER [JOBS]
set -euo pipefail
lumar=$(realpath "$1")
out=$2
jobs=${3:-2}
here=$(dirname "$(realpath "$0")")
mkdir -p "$out/work"
find /usr/share/openclipart/svg -name '*.svg' | sort > "$out/files.txt"
# One line per file: path, then the verdict line.
xargs -a "$out/files.txt" -P "$jobs" -I{} sh -c \
  'work="$2/work/$$"; line=$(python3 "$0" "$1" "$3" "$work" --seconds 60 --timeout 150 --memory-mb 1024 2>&1 | head -1)
   rm -rf "$work"; printf "%s\t%s\n" "$3" "$line"' \
  "$here/run_corpus_file.py" "$lumar" "$out" {} > "$out/results.tsv"
python3 "$here/summarise_collection.py" "$out/results.tsv"
