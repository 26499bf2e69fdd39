#!/usr/bin/env bash
# make test-windows: the Windows build's tests under Wine, in a Wine prefix made new for the run,
# on the one virtual X server the caller provides (xvfb-run).
#   run-tests.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"

export WINEPREFIX="$build/wine-prefix"
rm -rf "$WINEPREFIX"
"$build/wine-run" wineboot --init >/dev/null 2>&1
wineserver -w

# Wine starts its desktop process with the first program that opens a window, and programs that
# start together at that moment can wait on one another for a minute or more. A server that stays
# up to the end (-p) and one program run first keep that out of every test's time.
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$build/wine-run" "$build/tests/brevane_tests.exe" --gtest_filter=WidthControl.DragsByZone >/dev/null 2>&1 || true

# One test at a time: the keyboard and focus tests drive windows through their peers, and under
# Wine another test's window or a loaded core can turn their double-click into two single clicks.
cd "$build" && ctest --output-on-failure -j 1
