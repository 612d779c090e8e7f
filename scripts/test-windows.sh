#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under Wine, headless and without dialogs,
# in a fresh Wine prefix inside build-windows/, without network where the system allows:
#   1. platform_tests.exe: the Win32 layer (registry views, version resources, events and
#      the message queue, GUIDs and ProgIDs, UTF-16 text, decimal separator, SHA-256) and the
#      shared platform tests;
#   2. IllustratorStandIn.exe registered as Illustrator 29 (regedit); lumar.exe --self-test,
#      whose discovery must list it and whose log must end in SUCCESS;
#   3. the stand-in started through COM activation with an SVG file opened in it, then
#      lumar.exe --illustrator-test (the scratch round trip) and --illustrator-test
#      --current-selection (the opened file read and nested) over out-of-process COM;
#   4. lumar.exe nest examples/gaskets.svg: the placement runs' layout must equal the Linux
#      build's (build/bin/lumar) byte for byte; the improved job must succeed.
# Prints the time of each stage. Needs Debian's wine (Wine 8) and both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
# No network: the whole run in a network namespace of its own, where the system allows one.
if [ -z "${LUMAR_OFFLINE:-}" ] && unshare -n true 2>/dev/null; then
  exec env LUMAR_OFFLINE=1 unshare -n "$PWD/scripts/test-windows.sh" "$@"
fi
root=$PWD
out=$root/build-windows
bin=$out/bin
linux_lumar=$root/build/bin/lumar
work=$out/wine-run

for file in "$bin/lumar.exe" "$bin/platform_tests.exe" "$bin/IllustratorStandIn.exe" "$linux_lumar"; do
  [ -f "$file" ] || { echo "test-windows: $file is missing (run scripts/build-windows.sh and the Linux build)" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "test-windows: wine not found (install Debian's wine)" >&2; exit 1; }

export WINEPREFIX=$out/wine-prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no display: console programs only.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C.UTF-8  # Wine reads the Unix arguments and file names as UTF-8

stage_start=0
stage() { stage_name=$1; stage_start=$(date +%s.%N); echo "== $stage_name"; }
stage_done() { awk -v a="$stage_start" -v b="$(date +%s.%N)" -v n="$stage_name" 'BEGIN { printf "test-windows: %-24s %7.1f s\n", n, b - a }'; }
fail() { echo "test-windows: FAILED: $*" >&2; exit 1; }
windows_path() { winepath -w "$1"; }
# A Windows program, ended if it has not finished in five minutes (a dialog nobody sees).
run() { timeout 300 wine "$@"; }

cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT

stage "fresh prefix"
rm -rf "$WINEPREFIX" "$work"
mkdir -p "$work"
timeout 300 wineboot --init >/dev/null 2>&1
wineserver -w
stage_done

stage "platform tests"
(cd "$work" && run "$bin/platform_tests.exe" --gtest_brief=1) || fail "platform_tests.exe"
stage_done

stage "stand-in registration"
server=$(tr -d '\r\n' < "$bin/IllustratorStandIn.path")
server_unix=$(winepath -u "$server")
mkdir -p "$(dirname "$server_unix")"
cp "$bin/IllustratorStandIn.exe" "$server_unix"
run regedit /S "$(windows_path "$bin/IllustratorStandIn.reg")"
wineserver -w
stage_done

stage "self-test"
status=0
run "$bin/lumar.exe" --self-test "$(windows_path "$work/SelfTests.log")" || status=$?
head -n 2 "$work/SelfTests.log"
tail -n 1 "$work/SelfTests.log"
[ "$status" -eq 0 ] || fail "lumar.exe --self-test exited with $status"
# Discovery through the registry and the server's version resource lists the stand-in.
grep -aqF "Illustrator 29  (Illustrator.Application.29) -> $server" "$work/SelfTests.log" \
  || fail "the self-test's discovery does not list the stand-in"
tail -n 1 "$work/SelfTests.log" | grep -q '^SUCCESS' || fail "the self-test log does not end in SUCCESS"
stage_done

stage "Illustrator over COM"
# The file goes by a Turkish name, so its path travels as UTF-16 text (a BSTR) to the server.
turkish=$work/$'\xC3\xA7izim \xC4\x9F\xC3\xBC\xC5\x9F'
cp examples/gaskets.svg "$turkish.svg"
# Started by COM from its LocalServer32 entry; it then stays, as Illustrator does, until Quit.
run "$bin/IllustratorStandIn.exe" --open "$(windows_path "$turkish.svg")" \
  || fail "starting the stand-in through COM"
status=0
run "$bin/lumar.exe" --illustrator-test "$(windows_path "$work/IllustratorTests.log")" || status=$?
tail -n 3 "$work/IllustratorTests.log"
[ "$status" -eq 0 ] || fail "lumar.exe --illustrator-test exited with $status"
status=0
run "$bin/lumar.exe" --illustrator-test "$(windows_path "$work/CurrentSelection.log")" Illustrator.Application.29 \
  --current-selection || status=$?
tail -n 3 "$work/CurrentSelection.log"
[ "$status" -eq 0 ] || fail "lumar.exe --illustrator-test --current-selection exited with $status"
run "$bin/IllustratorStandIn.exe" --quit || fail "quitting the stand-in"
stage_done

stage "driven window"
# lumar.exe's Win32 window on a virtual display, driven from outside by lumar_drive.exe through
# connect, read, nest (closed while busy, Esc, to the end), resizing, export (Enter) and a
# failed export's warning box, against the stand-in with gaskets.svg open; the driver checks
# the status texts and the result layer in the stand-in's document and prints how long the
# window took to open. The window after the last nest: $work/windows-window.png.
for file in lumar_drive.exe win32_window_tests.exe; do
  [ -f "$bin/$file" ] || fail "$bin/$file is missing (run scripts/build-windows.sh)"
done
for tool in xvfb-run import; do command -v "$tool" >/dev/null || fail "$tool not found (install xvfb, xauth, imagemagick)"; done
drive=$work/drive
mkdir -p "$drive"
cp examples/gaskets.svg "$drive/"
drive_window() {  # on the virtual display
  # The window's own tests: the preview's drawing with GDI, the posted calls, a DPI change.
  run "$bin/win32_window_tests.exe" --gtest_brief=1 || return 1
  run "$bin/IllustratorStandIn.exe" --open "$(windows_path "$drive/gaskets.svg")" || return 1
  run "$bin/lumar_drive.exe" "$(windows_path "$bin/lumar.exe")" "$(windows_path "$drive")" --screenshot &
  local driver=$! status=0
  while kill -0 "$driver" 2>/dev/null && [ ! -s "$drive/layout-shown" ]; do sleep 0.1; done
  if [ -s "$drive/layout-shown" ]; then
    sleep 0.3  # the X server draws what Wine sent
    import -window root -crop "$(tr -d '\r\n' < "$drive/layout-shown")" +repage "$work/windows-window.png"
  fi
  touch "$drive/screenshot-taken"
  wait "$driver" || status=$?
  run "$bin/IllustratorStandIn.exe" --quit || status=1
  return "$status"
}
if [ -n "${DISPLAY:-}" ]; then
  drive_window || fail "the driven window session"
else
  # The earlier stages ran without a display: a fresh wineserver for the programs with one.
  wineserver -k 2>/dev/null || true
  export bin drive work
  # xvfb-run's shell drops exported functions: they go in the command itself.
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f drive_window run windows_path); drive_window" \
    || fail "the driven window session"
fi
[ -s "$work/windows-window.png" ] || fail "no screenshot of the window"
wineserver -w  # the next stage starts with no program of this one still ending
stage_done

stage "nest gaskets.svg"
# The placement runs alone (no improvement phase): their layout must equal the Linux build's
# byte for byte, but for the result layer's name (time and a new GUID).
sheet=(--width 350 --height 280 --gap 3 --border 5 --threads 1)
"$linux_lumar" nest examples/gaskets.svg -o "$work/fast.linux.svg" "${sheet[@]}" --no-improve > "$work/fast.linux.txt"
run "$bin/lumar.exe" nest "$(windows_path "$root/examples/gaskets.svg")" -o "$(windows_path "$work/fast.windows.svg")" \
  "${sheet[@]}" --no-improve > "$work/fast.windows.txt" || fail "lumar.exe nest --no-improve"
summary() { grep -a ' parça · Kullanım' "$1" | tail -n 1 | sed 's/ · [0-9,.]* sn.*//' | tr -d '\r'; }
layer_named() { sed -E 's/NESTING_RESULT_[0-9]{8}_[0-9]{6}_[0-9A-F]{8}/NESTING_RESULT/g' "$1"; }
echo "Linux:   $(summary "$work/fast.linux.txt")"
echo "Windows: $(summary "$work/fast.windows.txt")"
[ "$(summary "$work/fast.linux.txt")" = "$(summary "$work/fast.windows.txt")" ] || fail "the summaries differ"
cmp <(layer_named "$work/fast.linux.svg") <(layer_named "$work/fast.windows.svg") || fail "the nested files differ"
# A Turkish file name reaches the program through the UTF-16 command line.
run "$bin/lumar.exe" nest "$(windows_path "$turkish.svg")" "${sheet[@]}" --no-improve > "$work/turkish.windows.txt" \
  || fail "lumar.exe nest with a Turkish file name"
cmp <(layer_named "$work/fast.linux.svg") <(layer_named "$turkish.nested.svg") || fail "the Turkish-named file's layout differs"
# With the improvement phase (a round budget, the time limit far away) the job must succeed;
# its layout is not compared: the phase's search follows pole positions computed with sin, cos
# and hypot, whose last bits differ between glibc and the Windows C runtime.
run "$bin/lumar.exe" nest "$(windows_path "$root/examples/gaskets.svg")" -o "$(windows_path "$work/improved.windows.svg")" \
  "${sheet[@]}" --seconds 600 --iterations 300 > "$work/improved.windows.txt" || fail "lumar.exe nest (improved)"
echo "Windows, improved: $(summary "$work/improved.windows.txt")"
stage_done

echo "test-windows: all Windows stages passed under $(wine --version)"
