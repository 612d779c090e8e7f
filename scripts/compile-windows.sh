#!/usr/bin/env bash
# Compiles the Windows-only sources (and the platform sources Windows builds share) with the
# mingw-w64 cross compiler, syntax and semantics only, so the Windows code keeps building on
# machines without Windows. Needs Debian's g++-mingw-w64-x86-64.
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=""
for candidate in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$candidate" >/dev/null 2>&1; then compiler=$candidate; break; fi
done
if [ -z "$compiler" ]; then
  echo "compile-windows: x86_64-w64-mingw32-g++ not found (install g++-mingw-w64-x86-64)" >&2
  exit 1
fi

mapfile -t sources < <(
  {
    find src/platform -maxdepth 1 -name '*.cpp'
    find src/platform/win32 -name '*.cpp'
    find src/platform/portable -name '*.cpp' ! -name 'uPortablePlatform.cpp'
    find src -name '*_win32.cpp'
  } | sort -u
)

status=0
for source in "${sources[@]}"; do
  if ! "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Wno-unused-parameter \
      -DUNICODE -D_UNICODE -Isrc "$source"; then
    echo "compile-windows: FAILED $source" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "compile-windows: ${#sources[@]} sources compiled"
exit "$status"
