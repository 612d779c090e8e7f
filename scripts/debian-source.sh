#!/usr/bin/env bash
# Fetches and unpacks Debian's source packages of installed binary packages, in the versions
# installed, into DEST (as apt-get source does: DEST/<source>-<upstream version>/).
#
#   scripts/debian-source.sh PACKAGE... DEST
#
# The archive is the one the system's apt is configured for: every deb line of
# /etc/apt/sources.list and /etc/apt/sources.list.d/*.list, and every stanza of
# /etc/apt/sources.list.d/*.sources whose types include deb, is copied with its type changed
# to deb-src into a temporary source list under DEST/apt. The system's lists, sources and
# package cache stay untouched. A package already fetched (DEST/<source>.stamp) is skipped.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 PACKAGE... DEST" >&2; exit 2; }
dest=${*: -1}
packages=("${@:1:$#-1}")
mkdir -p "$dest"

wanted=()
for binary in "${packages[@]}"; do
  package=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$binary")
  [ -f "$dest/${package%%=*}.stamp" ] || wanted+=("$package")
done
[ ${#wanted[@]} -eq 0 ] && exit 0

apt=$dest/apt
rm -rf "$apt"
mkdir -p "$apt/lists/partial" "$apt/sources.list.d"
etc=/etc/apt
# One-line lists: "deb [options] uri suite components" -> "deb-src ...".
for list in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done > "$apt/sources.list.d/system.list"
# deb822 files: the stanzas whose Types include deb, with Types: deb-src.
index=0
for sources in "$etc"/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  index=$((index + 1))
  awk '
    function flush() { if (keep) printf "%s\n", stanza; stanza = ""; keep = 0 }
    /^[[:space:]]*$/ { flush(); next }
    /^[[:space:]]*#/ { next }
    tolower($1) == "types:" {
      keep = 0
      for (i = 2; i <= NF; i++) if ($i == "deb") keep = 1
      stanza = stanza "Types: deb-src\n"
      next
    }
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' "$sources" > "$apt/sources.list.d/system-$index.sources"
done
if ! grep -qs . "$apt"/sources.list.d/*; then
  echo "debian-source: no deb lines in the system's apt sources ($etc)" >&2
  exit 1
fi

options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
         -o APT::Sandbox::User=root)
apt-get "${options[@]}" update >/dev/null
(cd "$dest" && apt-get "${options[@]}" source "${wanted[@]}" >/dev/null)
for package in "${wanted[@]}"; do touch "$dest/${package%%=*}.stamp"; done
