#!/usr/bin/env bash
# Builds everything and runs every test: the GoogleTest suites and the built-in check
# suites through ctest, the geometry and nesting tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a compile-only pass of the Windows sources.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

if [ -x scripts/compile-windows.sh ]; then
  scripts/compile-windows.sh
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMAR_SANITIZE=ON -DLUMAR_CORE_ONLY=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j "$jobs"

