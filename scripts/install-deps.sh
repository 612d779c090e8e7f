#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the benchmarks need.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libpolyclipping-dev
  libcgal-dev libgmp-dev libmpfr-dev
  nlohmann-json3-dev
  duktape-dev
  qt6-base-dev
  libpugixml-dev
  libdxflib-dev python3-ezdxf python3-shapely
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix dpkg-dev
  wine wine64 xvfb xauth nsis imagemagick
  librsvg2-bin
  nodejs node-acorn
  locales python3
  openclipart-svg librecad-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
