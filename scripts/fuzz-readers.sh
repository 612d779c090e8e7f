#!/usr/bin/env bash
# Runs the file readers' fuzz targets (built by scripts/build-fuzz.sh) side by side for
# SECONDS each, and fails when any of them finds a crash, a hang (an input over 25 s), a
# leak or a runaway allocation (over 2 GB). Each target keeps its corpus in
# build-fuzz/corpus/<target> (seeded from examples/ and fuzz/seeds/) and replays
# fuzz/regressions/<target> first; what it finds is written to build-fuzz/findings/<target>/.
#
# The mutations follow a fixed seed (LUMAR_FUZZ_SEED, default 1), so a short run from the same
# seeds tries the same inputs in the same order each time, as far as it gets in its time.
#
#   scripts/fuzz-readers.sh [SECONDS]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
declare -A seeds=([fuzz_svg_read]="examples/*.svg examples/dxf/*.svg fuzz/seeds/svg/*"
                  [fuzz_dxf_read]="examples/dxf/*.dxf fuzz/seeds/dxf/*"
                  [fuzz_dxf_write]="examples/dxf/*.dxf fuzz/seeds/dxf/*")
# Undefined behaviour stops a target as a crash does.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
declare -A pids=()
for target in fuzz_svg_read fuzz_dxf_read fuzz_dxf_write; do
  corpus=$out/corpus/$target findings=$out/findings/$target
  mkdir -p "$corpus" "$findings"
  replay=()
  [ -d "fuzz/regressions/$target" ] && replay=("fuzz/regressions/$target")
  # shellcheck disable=SC2086  # the seed patterns are globs
  for seed in ${seeds[$target]}; do cp -n "$seed" "$corpus/$(basename "$seed")"; done
  "$out/bin/$target" "$corpus" "${replay[@]}" -max_total_time="$seconds" -seed="${LUMAR_FUZZ_SEED:-1}" -max_len=32768 \
    -timeout=25 -rss_limit_mb=2048 -dict="fuzz/${target%_*}.dict" -artifact_prefix="$findings/" \
    -print_final_stats=1 >"$out/findings/$target.log" 2>&1 &
  pids[$target]=$!
done
failed=0
for target in fuzz_svg_read fuzz_dxf_read fuzz_dxf_write; do
  if wait "${pids[$target]}"; then status=ok; else status=FAILED; failed=1; fi
  log=$out/findings/$target.log
  echo "fuzz-readers: $target $status: $(grep -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' "$log" | tail -2 | tr '\n' ' ')"
  if [ $status = FAILED ]; then
    grep -E 'ERROR|SUMMARY|^artifact_prefix|Test unit written|not the program' "$log" | head -20
  fi
done
exit $failed
