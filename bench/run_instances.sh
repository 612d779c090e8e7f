#!/usr/bin/env bash
# Runs lumar_bench on every benchmark instance, checks each layout with check_layout.py, and
# prints a table with sparrow's published average and the best known density. Arguments go
# to lumar_bench unchanged; each instance's own rotations unless --rotation is given, e.g.
#
#   bench/run_instances.sh --gap 0 --border 0 --seconds 60 --threads 2
#
# Environment:
#   LUMAR_BENCH    the lumar_bench executable (default: build-bench/bin, then build/bin)
#   INSTANCES_DIR  folder of instance files (default: <repo>/../shared/bench/instances)
#   BEST_KNOWN     best_known.json (default: <repo>/../shared/bench/best_known.json)
#   OUT_DIR        where JSON lines, layouts and logs go (default: a new folder under /tmp)
#   ONLY           space-separated instance names to run instead of all of them
#   CHECK          0 to skip check_layout.py
#   CORES          space-separated core lists, e.g. "9,10 11,12 13,14": one run at a time on
#                  each list (taskset), so as many runs at once as lists; default one run at a
#                  time, unpinned
set -euo pipefail
. "$(dirname "$0")/lanes.sh"

repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
# A worktree's shared folder is the main checkout's neighbour.
main_repo=$(dirname "$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir)")
shared="$repo/../shared"
if [ ! -d "$shared" ]; then shared="$main_repo/../shared"; fi
instances_dir=${INSTANCES_DIR:-$shared/bench/instances}
best_known=${BEST_KNOWN:-$shared/bench/best_known.json}
out_dir=${OUT_DIR:-$(mktemp -d /tmp/lumar-instances.XXXXXX)}
check=${CHECK:-1}

bench=${LUMAR_BENCH:-}
if [ -z "$bench" ]; then
  for candidate in "$repo/build-bench/bin/lumar_bench" "$repo/build/bin/lumar_bench"; do
    if [ -x "$candidate" ]; then bench=$candidate; break; fi
  done
fi
if [ -z "$bench" ] || [ ! -x "$bench" ]; then
  echo "run_instances.sh: lumar_bench not found; build it or set LUMAR_BENCH" >&2
  exit 2
fi

timer=()
if [ -x /usr/bin/time ]; then timer=(/usr/bin/time -v); fi

arguments=("$@")
case " $* " in
  *" --rotation "*) ;;
  *) arguments=(--rotation instance "${arguments[@]}") ;;
esac

mkdir -p "$out_dir"
results="$out_dir/results.jsonl"
: > "$results"
echo "lumar_bench: $bench" >&2
echo "arguments:   ${arguments[*]}" >&2
echo "output:      $out_dir" >&2

if [ -n "${ONLY:-}" ]; then
  files=()
  for name in $ONLY; do files+=("$instances_dir/$name.json"); done
else
  files=("$instances_dir"/*.json)
fi

# Runs one instance, pinned to the cores in $2 when given, and writes its line next to its
# output.
run_one() {
  local file=$1 pin=$2
  local name layout log status rss_kb check_result
  name=$(basename "$file" .json)
  layout="$out_dir/$name.layout.json"
  log="$out_dir/$name.log"
  echo "running $name${pin:+ on cores $pin} ..." >&2
  status=0
  ${pin:+taskset -c "$pin"} "${timer[@]}" "$bench" "$file" "${arguments[@]}" --dump "$layout" > "$out_dir/$name.out" 2> "$log" || status=$?
  rss_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$log")
  check_result="-"
  if [ "$status" -eq 0 ] && [ "$check" != 0 ]; then
    if python3 "$repo/bench/check_layout.py" "$layout" --instance "$file" > "$out_dir/$name.check" 2>&1; then
      check_result="ok"
    else
      check_result="FAIL"
    fi
  fi
  python3 - "$name" "$status" "${rss_kb:-}" "$check_result" "$out_dir/$name.out" > "$out_dir/$name.line" <<'EOF'
import json, sys
name, status, rss, check, out = sys.argv[1:6]
line = {}
try:
    with open(out) as f:
        text = f.read().strip().splitlines()
    line = json.loads(text[-1]) if text else {}
except (OSError, ValueError):
    pass
line.update({"file": name, "exit_status": int(status), "peak_rss_kb": int(rss) if rss else None, "check": check})
print(json.dumps(line))
EOF
}

run_in_lanes run_one "${files[@]}"
for file in "${files[@]}"; do cat "$out_dir/$(basename "$file" .json).line" >> "$results"; done

python3 - "$results" "$best_known" <<'EOF'
import json, sys
results, best_path = sys.argv[1:3]
try:
    with open(best_path) as f:
        best = json.load(f).get("instances", {})
except OSError:
    best = {}
rows = [json.loads(l) for l in open(results) if l.strip()]
stops = {0: "not run", 1: "time", 2: "rounds", 4: "cancel", 5: "exhausted", 6: "bound"}
header = (f"{'instance':<28} {'placed/parts':>12} {'density %':>10} {'sparrow %':>9} {'best %':>8} {'seconds':>9} "
          f"{'stop':>9} {'peak MB':>8} {'runs':>4} {'check':>5}")
print(header)
print("-" * len(header))
for r in rows:
    b = best.get(r["file"], {}).get("best_density_pct")
    sp = best.get(r["file"], {}).get("sparrow_1200s_mean_pct")
    if r.get("exit_status") != 0 or "placed" not in r:
        print(f"{r['file']:<28} {'error (exit ' + str(r.get('exit_status')) + ')':>12}")
        continue
    rss = r.get("peak_rss_kb")
    print(f"{r['file']:<28} {str(r['placed']) + '/' + str(r['parts']):>12} {r['strip_density_percent']:>10.2f} "
          f"{(f'{sp:.2f}' if sp is not None else '-'):>9} {(f'{b:.2f}' if b is not None else '-'):>8} {r['seconds']:>9.2f} "
          f"{stops.get(r.get('improve_stop'), str(r.get('improve_stop'))):>9} {(f'{rss / 1024:.1f}' if rss else '-'):>8} "
          f"{r.get('driver_runs', '-'):>4} {r['check']:>5}")
EOF
echo "results: $results" >&2
