#!/usr/bin/env bash
# Collects every script the program sends to Illustrator in a live check and a whole job (the
# simulated Illustrator writes them out under LUMAR_SCRIPT_LOG) and checks them, with the
# bridge, as ECMAScript 3.
#
#   tests/es3/check_scripts.sh LUMAR_EXECUTABLE REPOSITORY
set -euo pipefail
lumar=$1
repo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

LUMAR_SCRIPT_LOG=$work "$lumar" --illustrator-test "$work/live.log" >/dev/null
LUMAR_SCRIPT_LOG=$work "$lumar" nest "$repo/examples/gaskets.svg" --width 350 --height 280 --seconds 2 \
  --no-improve -o "$work/nested.svg" >/dev/null

scripts=("$work"/script-*.js)
if [ "${#scripts[@]}" -lt 5 ]; then
  echo "check_scripts: only ${#scripts[@]} scripts were sent; expected the live check's and the job's" >&2
  exit 1
fi
node "$repo/tests/es3/check_es3.js" "$repo/src/illustrator/lumar_bridge.js" "${scripts[@]}"
