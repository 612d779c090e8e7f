#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under Wine on a virtual display (Xvfb),
# without dialogs, in a fresh Wine prefix inside build-windows/, without network where the
# system allows:
#   1. platform_tests.exe: the Win32 layer (registry views, version resources, events and
#      the message queue, GUIDs and ProgIDs, UTF-16 text, decimal separator) and the
#      shared platform tests;
#   2. IllustratorStandIn.exe registered as Illustrator 29 (regedit); lumar.exe --self-test,
#      whose discovery must list it and whose log must end in SUCCESS;
#   3. the stand-in started through COM activation with an SVG file opened in it, then
#      lumar.exe --illustrator-test (the scratch round trip) and --illustrator-test
#      --current-selection (the opened file read and nested) over out-of-process COM;
#   4. lumar-cli.exe nest examples/gaskets.svg: the placement runs' layout must equal the Linux
#      build's (build/bin/lumar) byte for byte; the improved job must succeed;
#   5. the window: lumar.exe --ui-test (when the build has a window); lumar.exe a window
#      program and lumar-cli.exe a console one, whose output and exit codes reach cmd;
#   6. the installer: a silent install into a fresh prefix, the installed lumar.exe
#      --self-test, and a silent uninstall that, after a restart, leaves no file behind.
# Prints the time of each stage. Needs Debian's wine (Wine 8) and both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
# No network: the whole run in a network namespace of its own, where the system allows one.
if [ -z "${LUMAR_OFFLINE:-}" ] && unshare -n true 2>/dev/null; then
  exec env LUMAR_OFFLINE=1 unshare -n "$PWD/scripts/test-windows.sh" "$@"
fi
# --- virtual display: the window program's windows go to an Xvfb of this run's own ---------
if [ -z "${LUMAR_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "test-windows: xvfb-run not found (install xvfb and xauth)" >&2; exit 1; }
  exec env LUMAR_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$PWD/scripts/test-windows.sh" "$@"
fi
# --------------------------------------------------------------------------------------------
root=$PWD
out=$root/build-windows
bin=$out/bin
linux_lumar=$root/build/bin/lumar
work=$out/wine-run

for file in "$bin/lumar.exe" "$bin/lumar-cli.exe" "$bin/platform_tests.exe" "$bin/IllustratorStandIn.exe" "$linux_lumar"; do
  [ -f "$file" ] || { echo "test-windows: $file is missing (run scripts/build-windows.sh and the Linux build)" >&2; exit 1; }
done
command -v wine >/dev/null || { echo "test-windows: wine not found (install Debian's wine)" >&2; exit 1; }

export WINEPREFIX=$out/wine-prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer dialogs, no desktop menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8  # Wine reads the Unix arguments and file names as UTF-8

stage_start=0
stage() { stage_name=$1; stage_start=$(date +%s.%N); echo "== $stage_name"; }
stage_done() { awk -v a="$stage_start" -v b="$(date +%s.%N)" -v n="$stage_name" 'BEGIN { printf "test-windows: %-24s %7.1f s\n", n, b - a }'; }
fail() { echo "test-windows: FAILED: $*" >&2; exit 1; }
windows_path() { winepath -w "$1"; }
# A Windows program, ended if it has not finished in five minutes (a dialog nobody sees).
run() { timeout 300 wine "$@"; }

cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "${install_prefix:-}" ] || WINEPREFIX=$install_prefix wineserver -k 2>/dev/null || true
}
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
# connect, read, nest (closed while busy, Esc, to the end with a part's Adet 2 and otomatik
# sheets), resizing, export (Enter) and a failed export's warning box, against the stand-in
# with gaskets.svg open; the driver checks the status texts, the summary's counts and the
# result layer (frames and copies) in the stand-in's document and prints how long the
# window took to open. The window after the last nest: $work/windows-window.png.
for file in lumar_drive.exe win32_window_tests.exe; do
  [ -f "$bin/$file" ] || fail "$bin/$file is missing (run scripts/build-windows.sh)"
done
command -v import >/dev/null || fail "import not found (install imagemagick)"
drive=$work/drive
mkdir -p "$drive"
cp examples/gaskets.svg "$drive/"
drive_window() {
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
drive_window || fail "the driven window session"
[ -s "$work/windows-window.png" ] || fail "no screenshot of the window"
# The next stage starts with no program of this one still running. Once (of some twenty runs,
# on a loaded machine) the stand-in stayed after --quit had asked it to go: it is ended then,
# and said so, rather than the run waiting for ever.
timeout 60 wineserver -w || { echo "test-windows: the stand-in had not ended a minute after --quit: ended by force"; wineserver -k; }
stage_done

stage "nest gaskets.svg"
# The placement runs alone (no improvement phase): their layout must equal the Linux build's
# byte for byte, but for the result layer's name (time and a new GUID).
sheet=(--width 350 --height 280 --gap 3 --border 5 --threads 1)
"$linux_lumar" nest examples/gaskets.svg -o "$work/fast.linux.svg" "${sheet[@]}" --no-improve > "$work/fast.linux.txt"
run "$bin/lumar-cli.exe" nest "$(windows_path "$root/examples/gaskets.svg")" -o "$(windows_path "$work/fast.windows.svg")" \
  "${sheet[@]}" --no-improve > "$work/fast.windows.txt" || fail "lumar-cli.exe nest --no-improve"
summary() { grep -a ' parça · Kullanım' "$1" | tail -n 1 | sed 's/ · [0-9,.]* sn.*//' | tr -d '\r'; }
layer_named() { sed -E 's/NESTING_RESULT_[0-9]{8}_[0-9]{6}_[0-9A-F]{8}/NESTING_RESULT/g' "$1"; }
echo "Linux:   $(summary "$work/fast.linux.txt")"
echo "Windows: $(summary "$work/fast.windows.txt")"
[ "$(summary "$work/fast.linux.txt")" = "$(summary "$work/fast.windows.txt")" ] || fail "the summaries differ"
cmp <(layer_named "$work/fast.linux.svg") <(layer_named "$work/fast.windows.svg") || fail "the nested files differ"
# A Turkish file name reaches the program through the UTF-16 command line.
run "$bin/lumar-cli.exe" nest "$(windows_path "$turkish.svg")" "${sheet[@]}" --no-improve > "$work/turkish.windows.txt" \
  || fail "lumar-cli.exe nest with a Turkish file name"
cmp <(layer_named "$work/fast.linux.svg") <(layer_named "$turkish.nested.svg") || fail "the Turkish-named file's layout differs"
# With the improvement phase (a round budget, the time limit far away) the job must succeed;
# its layout is not compared: the phase's search follows pole positions computed with sin, cos
# and hypot, whose last bits differ between glibc and the Windows C runtime.
run "$bin/lumar-cli.exe" nest "$(windows_path "$root/examples/gaskets.svg")" -o "$(windows_path "$work/improved.windows.svg")" \
  "${sheet[@]}" --seconds 600 --iterations 300 > "$work/improved.windows.txt" || fail "lumar-cli.exe nest (improved)"
echo "Windows, improved: $(summary "$work/improved.windows.txt")"
stage_done

# --- the window program, the console program and the installer -------------------------------
stage "window start-up"
subsystem() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^Subsystem.*(\(.*\))$/\1/p'; }
[ "$(subsystem "$bin/lumar.exe")" = "Windows GUI" ] || fail "lumar.exe is not a window program"
[ "$(subsystem "$bin/lumar-cli.exe")" = "Windows CUI" ] || fail "lumar-cli.exe is not a console program"
status=0
run "$bin/lumar.exe" --ui-test "$(windows_path "$work/Startup.log")" 2> "$work/ui-test.err" || status=$?
if [ "$status" -eq 1 ] && [ ! -e "$work/Startup.log" ] && grep -q "Bu derlemede pencere yok" "$work/ui-test.err"; then
  echo "test-windows: SKIPPED: this lumar.exe is built without a window, so --ui-test has none to show"
else
  [ "$status" -eq 0 ] || fail "lumar.exe --ui-test exited with $status: $(cat "$work/ui-test.err" "$work/Startup.log" 2>/dev/null)"
  echo "Startup.log: $(tr -d '\r' < "$work/Startup.log")"
  [ "$(tr -d '\r' < "$work/Startup.log")" = "PASS: Main form created and shown: Lumar" ] \
    || fail "lumar.exe --ui-test did not log the shown window"
fi
stage_done

stage "console (cmd)"
# A batch file, as a user types it: cmd expands each line's %errorlevel% after the line
# before has ended. The job's own output is not redirected: it goes through cmd.
cli=$(windows_path "$bin/lumar-cli.exe")
here=$(windows_path "$work")
printf '%s\r\n' "@echo off" \
  "\"$cli\" --help > \"$here\\help.txt\"" "echo exit help %errorlevel%" \
  "\"$cli\" nest --bogus 2> \"$here\\bogus.txt\"" "echo exit bogus %errorlevel%" \
  "\"$cli\" nest \"$here\\missing.svg\" 2> \"$here\\missing.txt\"" "echo exit missing %errorlevel%" \
  "\"$cli\" nest \"$(windows_path "$root/examples/gaskets.svg")\" -o \"$here\\cmd.svg\" ${sheet[*]} --no-improve" \
  "echo exit nest %errorlevel%" > "$work/console.cmd"
timeout 300 wine cmd /c "$here\\console.cmd" > "$work/console.txt" || fail "cmd /c console.cmd"
exit_of() { tr -d '\r' < "$work/console.txt" | sed -n "s/^exit $1 //p"; }
starts() { [[ "$(head -n 1 "$work/$1" | tr -d '\r')" == "$2"* ]]; }
[ "$(exit_of help)" = 0 ] && starts help.txt "Kullanım: lumar [GİRDİ.svg|GİRDİ.dxf]" || fail "lumar-cli.exe --help in cmd"
[ "$(exit_of bogus)" = 2 ] && starts bogus.txt "lumar nest: Bilinmeyen seçenek: --bogus" \
  && grep -aq "^Kullanım: lumar nest" "$work/bogus.txt" || fail "lumar-cli.exe nest --bogus in cmd"
[ "$(exit_of missing)" = 1 ] && starts missing.txt "lumar nest: " || fail "lumar-cli.exe nest missing.svg in cmd"
[ "$(exit_of nest)" = 0 ] || fail "lumar-cli.exe nest in cmd exited with $(exit_of nest)"
echo "cmd: $(summary "$work/console.txt")"
[ "$(summary "$work/console.txt")" = "$(summary "$work/fast.linux.txt")" ] || fail "the summary printed in cmd differs"
echo "cmd: $(tr -d '\r' < "$work/missing.txt")"
# On a console (Wine's, on a terminal of its own) Turkish text shows in cmd's code page 437.
timeout 300 script -qec "wine cmd /c '$cli nest --bogus'" /dev/null < /dev/null > "$work/console-pty.txt" || true
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console-pty.txt" | grep -aq "Bilinmeyen seçenek: --bogus" \
  || fail "Turkish text on the console: $(grep -a Bilinmeyen "$work/console-pty.txt")"
stage_done

stage "installer"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
setup=$out/LumarSetup-$version.exe
[ -f "$setup" ] || fail "$setup is missing"
echo "installer: $(basename "$setup"), $(stat -c %s "$setup") bytes"
# A prefix of its own, where nothing but the installer has put the programs.
install_prefix=$out/wine-install
rm -rf "$install_prefix"
in_install() { WINEPREFIX=$install_prefix "$@"; }
in_install timeout 300 wineboot --init >/dev/null 2>&1
in_install wineserver -w
# Every file and folder of drive C:, but for the folders inside the user's Temp folder (files
# there are listed).
listing() { (cd "$install_prefix/drive_c" && find . -not \( -type d -path './users/*/Temp/*' \) | LC_ALL=C sort); }
listing > "$work/before-install.txt"
in_install timeout 300 wine "$setup" /S || fail "the silent install"
in_install wineserver -w
installed=$install_prefix/drive_c/Program\ Files/Lumar
for file in lumar.exe lumar-cli.exe Uninstall.exe; do [ -f "$installed/$file" ] || fail "the install has no $file"; done
[ ! -e "$installed/IllustratorStandIn.exe" ] || fail "the install ships the stand-in"
[ -f "$install_prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumar.lnk" ] || fail "no Start-menu entry"
status=0
in_install timeout 300 wine "$installed/lumar.exe" --self-test || status=$?
[ "$status" -eq 0 ] || fail "the installed lumar.exe --self-test exited with $status"
tail -n 1 "$installed/SelfTests.log"
tail -n 1 "$installed/SelfTests.log" | grep -q '^SUCCESS' || fail "the installed self-test log does not end in SUCCESS"
in_install timeout 300 wine "$installed/lumar-cli.exe" nest --help > "$work/installed-help.txt" \
  && grep -aq '^Kullanım: lumar nest' "$work/installed-help.txt" || fail "the installed lumar-cli.exe nest --help"
in_install timeout 300 wine "$installed/Uninstall.exe" /S || fail "the silent uninstall"
in_install wineserver -w
# The uninstaller runs from a copy of itself in the Temp folder, which it leaves for Windows to
# delete at the next restart; the restart, then nothing may be left (its emptied Temp folder
# may stay: Wine removes the folder before the file inside it).
in_install timeout 300 wineboot -r
in_install wineserver -w
listing > "$work/after-uninstall.txt"
diff "$work/before-install.txt" "$work/after-uninstall.txt" || fail "the uninstall left these behind (> lines)"
! in_install wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumar' >/dev/null 2>&1 \
  || fail "the uninstall left its registry key"
in_install wineserver -k
stage_done
# --------------------------------------------------------------------------------------------

echo "test-windows: all Windows stages passed under $(wine --version)"
