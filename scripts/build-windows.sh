#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 (posix threads) into build-windows/:
# lumar.exe (the window program: no console; the check modes write their logs), lumar-cli.exe
# (the same program for the console: nest), platform_tests.exe (with the Win32 layer's own
# tests) and IllustratorStandIn.exe; and the installer of the first two,
# build-windows/LumarSetup-<version>.exe (NSIS; the version is the project's, CMakeLists.txt).
#
# The libraries Debian ships only for Linux are built first, from Debian's own source
# packages (the versions installed for the Linux build), into build-windows/deps/prefix:
# Clipper (libpolyclipping), Duktape, pugixml and dxflib are fetched with apt-get source through a
# temporary deb-src list (the system's apt sources and lists stay untouched); GoogleTest
# comes from /usr/src/googletest. CGAL, Boost and nlohmann/json are header-only: the prefix's
# include folder links just those folders of /usr/include.
#
#   scripts/build-windows.sh [target...]     (default: the three programs above)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
jobs=${LUMAR_JOBS:-1}
cc=x86_64-w64-mingw32-gcc-posix
cxx=x86_64-w64-mingw32-g++-posix
ar=x86_64-w64-mingw32-ar
toolchain=$root/cmake/mingw-w64.cmake

command -v makensis >/dev/null || { echo "build-windows: makensis not found (install nsis)" >&2; exit 1; }
for tool in "$cc" "$cxx" "$ar"; do
  command -v "$tool" >/dev/null || { echo "build-windows: $tool not found (install g++-mingw-w64-x86-64-posix)" >&2; exit 1; }
done
mkdir -p "$deps/src" "$prefix/include" "$prefix/lib/pkgconfig"

# --- sources -------------------------------------------------------------------------------
# package of the Linux build -> its source package and version
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }

fetch_sources() {
  local wanted=() package
  for binary in libpolyclipping-dev duktape-dev libpugixml-dev libdxflib-dev; do
    package=$(source_of "$binary")
    [ -f "$deps/src/${package%%=*}.stamp" ] || wanted+=("$package")
  done
  [ ${#wanted[@]} -eq 0 ] && return
  local apt=$deps/apt
  mkdir -p "$apt/lists/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
                 -o APT::Sandbox::User=root)
  apt-get "${options[@]}" update >/dev/null
  (cd "$deps/src" && apt-get "${options[@]}" source "${wanted[@]}" >/dev/null)
  for package in "${wanted[@]}"; do touch "$deps/src/${package%%=*}.stamp"; done
}

source_dir() {  # source package -> its unpacked folder
  local version
  version=$(dpkg-query -W -f='${source:Upstream-Version}' "$2")
  echo "$deps/src/$1-$version"
}

# --- static libraries ------------------------------------------------------------------------
# static_library <name> <compiler and flags...> -- <sources...>
static_library() {
  local name=$1; shift
  local command=()
  while [ "$1" != "--" ]; do command+=("$1"); shift; done
  shift
  local objects=() source object
  mkdir -p "$deps/obj/$name"
  for source in "$@"; do
    object=$deps/obj/$name/$(basename "${source%.*}").o
    "${command[@]}" -c "$source" -o "$object"
    objects+=("$object")
  done
  rm -f "$prefix/lib/lib$name.a"
  "$ar" rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

write_pc() {  # <name> <version> <include dir>
  cat > "$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 built for Windows from Debian's source package
Version: $2
Libs: -L\${prefix}/lib -l$1
Cflags: -I$3
EOF
}

build_libraries() {
  local dir
  if [ ! -f "$prefix/lib/libpolyclipping.a" ]; then
    dir=$(source_dir libpolyclipping libpolyclipping-dev)
    mkdir -p "$prefix/include/polyclipping"
    cp "$dir/cpp/clipper.hpp" "$prefix/include/polyclipping/"
    static_library polyclipping "$cxx" -O2 -- "$dir/cpp/clipper.cpp"
    # As Debian's file: the folder itself is on the include path, so both spellings work.
    write_pc polyclipping 6.4.2 "$prefix/include/polyclipping"
  fi
  if [ ! -f "$prefix/lib/libduktape.a" ]; then
    dir=$(source_dir duktape duktape-dev)
    cp "$dir/src/duktape.h" "$dir/src/duk_config.h" "$prefix/include/"
    static_library duktape "$cc" -O2 -std=c99 -- "$dir/src/duktape.c"
    write_pc duktape 2.7.0 "$prefix/include"
  fi
  if [ ! -f "$prefix/lib/libdxflib.a" ]; then
    dir=$(source_dir dxflib libdxflib-dev)
    mkdir -p "$prefix/include/dxflib"
    cp "$dir"/src/*.h "$prefix/include/dxflib/"
    static_library dxflib "$cxx" -O2 -- "$dir"/src/*.cpp
    write_pc dxflib 3.26.4 "$prefix/include/dxflib"
  fi
  if [ ! -f "$prefix/lib/libpugixml.a" ]; then
    dir=$(source_dir pugixml libpugixml-dev)
    cp "$dir/src/pugixml.hpp" "$dir/src/pugiconfig.hpp" "$prefix/include/"
    static_library pugixml "$cxx" -O2 -- "$dir/src/pugixml.cpp"
    write_pc pugixml 1.13 "$prefix/include"
  fi
  if [ ! -f "$prefix/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$deps/googletest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUMAR_WINDOWS_DEPS="$prefix" \
      -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$deps/googletest" -j "$jobs"
    cmake --install "$deps/googletest" >/dev/null
  fi
  for header in boost CGAL nlohmann; do
    ln -sfn "/usr/include/$header" "$prefix/include/$header"
  done
}

fetch_sources
build_libraries

# --- the program -----------------------------------------------------------------------------
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DLUMAR_WINDOWS_DEPS="$prefix" -DLUMAR_WINDOW=OFF -DLUMAR_BENCH=OFF >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(lumar lumar-cli installer platform_tests IllustratorStandIn)
cmake --build "$out" -j "$jobs" --target "${targets[@]}"
echo "build-windows: built ${targets[*]} in $out/bin (the installer in $out)"
