#!/usr/bin/env bash
# Builds everything and runs every test: the GoogleTest suites and the built-in check
# suites through ctest, the geometry and nesting tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer with the nesting's debug checks on (LUMAR_DEBUG_CHECKS), and the
# Windows programs, cross-built with mingw-w64 and run under Wine (scripts/build-windows.sh,
# scripts/test-windows.sh), and a short run of the file readers' fuzz targets
# (scripts/build-fuzz.sh, scripts/fuzz-readers.sh). Prints each stage's time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

timed() {  # <stage> <command...>
  local stage=$1 start=$SECONDS
  shift
  "$@"
  echo "run-tests: $stage took $((SECONDS - start)) s"
}

linux_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$jobs"
}
sanitizer_build() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMAR_SANITIZE=ON -DLUMAR_CORE_ONLY=ON -DLUMAR_DEBUG_CHECKS=ON >/dev/null
  cmake --build build-asan -j "$jobs"
}

timed "Linux build" linux_build
timed "Linux tests" env QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"
timed "Windows build" env LUMAR_JOBS="$jobs" scripts/build-windows.sh
timed "Windows tests (Wine)" scripts/test-windows.sh
timed "sanitizer build" sanitizer_build
timed "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
timed "fuzz build" env LUMAR_JOBS="$jobs" scripts/build-fuzz.sh
timed "fuzzing the readers (60 s)" scripts/fuzz-readers.sh 60
