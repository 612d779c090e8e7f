#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/bin: the core's (geometry, nesting)
# and the file readers' (fuzz_svg_read, fuzz_dxf_read, fuzz_dxf_write). dxflib is built from
# Debian's source package of the installed version (scripts/debian-source.sh) with the same
# instrumentation as the program (AddressSanitizer, UndefinedBehaviorSanitizer, coverage).
#
#   LUMAR_JOBS=4 scripts/build-fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
jobs=${LUMAR_JOBS:-1}
scripts/debian-source.sh libdxflib-dev "$PWD/$out/deps/src"
dxflib=$PWD/$out/deps/src/dxflib-$(dpkg-query -W -f='${source:Upstream-Version}' libdxflib-dev)
CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja -DLUMAR_FUZZ=ON -DLUMAR_CORE_ONLY=ON \
  -DLUMAR_DXFLIB_SOURCE="$dxflib" >/dev/null
cmake --build "$out" -j "$jobs" --target fuzz_build_region fuzz_flatten fuzz_region_ops fuzz_nest \
  fuzz_svg_read fuzz_dxf_read fuzz_dxf_write
