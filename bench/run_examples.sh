#!/usr/bin/env bash
# Nests the example drawings at a real job's gap and border with `lumar nest` for several time
# limits and prints their densities: the parts' area (from "Kullanım" over the sheet) over
# the usable width times the used height above the border ("boy"). Runs with and without
# parts in holes, so the table shows what the holes gain. The jobs may open a second sheet
# (--sheets 2) only because then lumar nest prints each sheet's used length; a run that
# needs it, or leaves a part out, counts as an error.
#
#   bench/run_examples.sh [SECONDS ...]        (default 10 30 60)
#
# Environment:
#   LUMAR     the lumar executable (default: build/bin/lumar)
#   CORES     space-separated core lists, e.g. "9,10 11,12 13,14": one run at a time on each
#             (taskset); default one run at a time, unpinned
#   THREADS   --threads for every run (default 2)
#   SEEDS     seeds to run each job with (default "1"); the table gives the mean and the range
#   OUT_DIR   where outputs go (default: a new folder under /tmp)
set -euo pipefail
. "$(dirname "$0")/lanes.sh"

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
lumar=${LUMAR:-$repo/build/bin/lumar}
threads=${THREADS:-2}
read -r -a seeds <<< "${SEEDS:-1}"
out_dir=${OUT_DIR:-$(mktemp -d /tmp/lumar-examples.XXXXXX)}
seconds=("$@")
if [ "${#seconds[@]}" -eq 0 ]; then seconds=(10 30 60); fi
mkdir -p "$out_dir"
if [ ! -x "$lumar" ]; then
  echo "run_examples.sh: $lumar not found; build it or set LUMAR" >&2
  exit 2
fi

# name: drawing, sheet width and height, gap, border (mm). The sheets are little higher than
# the layouts need, so the usage, printed to 0.1 %, gives the parts' area to about 0.2 %.
jobs=(
  "gaskets examples/gaskets.svg 350 280 3 5"
  "brackets examples/brackets.svg 300 250 3 5"
  "letters examples/letters.svg 420 380 3 5"
  "jigsaw examples/jigsaw.svg 200 300 2 2"
)

runs=()
for job in "${jobs[@]}"; do
  for s in "${seconds[@]}"; do
    for seed in "${seeds[@]}"; do runs+=("$job $s holes $seed" "$job $s no-holes $seed"); done
  done
done

run_one() {
  local name file width height gap border s holes seed pin out
  read -r name file width height gap border s holes seed <<< "$1"
  pin=$2
  out="$out_dir/$name.$s.$holes.$seed"
  local extra=()
  if [ "$holes" = no-holes ]; then extra=(--no-holes); fi
  ${pin:+taskset -c "$pin"} "$lumar" nest "$repo/$file" --width "$width" --height "$height" --gap "$gap" \
    --border "$border" --seconds "$s" --threads "$threads" --seed "$seed" --sheets 2 "${extra[@]}" -o "$out.svg" > "$out.log" 2>&1 || true
  echo "$name $width $height $border $s $holes" > "$out.job"
}

run_in_lanes run_one "${runs[@]}"

python3 - "$out_dir" "${seconds[@]}" <<'EOF'
import glob, os, re, sys
out_dir, seconds = sys.argv[1], sys.argv[2:]
runs = {}
for job in sorted(glob.glob(os.path.join(out_dir, "*.job"))):
    name, width, height, border, s, holes = open(job).read().split()
    log = open(job[:-4] + ".log", encoding="utf-8").read()
    summary = re.search(r"(\d+) / (\d+) parça · 1 levha ·", log)
    m = re.search(r"^Levha 1: \d+ parça · Kullanım ([\d.,]+)% · boy ([\d.,]+) mm$", log, re.M)
    key = (name, s, holes)
    if not summary or not m or summary.group(1) != summary.group(2):
        runs.setdefault(key, []).append(None)  # an error, or parts left out
        continue
    number = lambda t: float(t.replace(",", "."))
    width, height, border = float(width), float(height), float(border)
    area = number(m.group(1)) / 100 * width * height
    runs.setdefault(key, []).append(100 * area / ((width - 2 * border) * (number(m.group(2)) - border)))
rows = {}
for key, values in runs.items():
    if None in values:
        rows[key] = "error/left out"
    elif len(values) == 1:
        rows[key] = f"{values[0]:.2f}"
    else:
        rows[key] = f"{sum(values) / len(values):.2f} ({min(values):.1f}-{max(values):.1f})"
names = sorted({k[0] for k in rows}, key=["gaskets", "brackets", "letters", "jigsaw"].index)
header = f"{'drawing':<10}" + "".join(f"{s + ' s holes':>22}{s + ' s no holes':>22}" for s in seconds)
print(header)
print("-" * len(header))
for name in names:
    print(f"{name:<10}" + "".join(f"{rows.get((name, s, 'holes'), '-'):>22}{rows.get((name, s, 'no-holes'), '-'):>22}"
                                  for s in seconds))
EOF
echo "output: $out_dir" >&2
