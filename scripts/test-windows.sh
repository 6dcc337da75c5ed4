#!/usr/bin/env bash
# The Windows build: cross-compiles with mingw-w64 (32-bit, static) and runs the suite under
# Wine, in a prefix of the build's own. Called by scripts/test.sh windows; further arguments go
# to ctest (scripts/test-windows.sh -L win32 --repeat until-fail:5).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh windows # with Wine and what the suite needs beside it

export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
# The dialogs need an X display: an Xvfb of the suite's own.
# shellcheck source=scripts/wine-display.sh
. scripts/wine-display.sh
trap stop_wine_display EXIT
start_wine_display

# The prefix is booted first, and one wineserver serves the whole suite; both with their
# streams away from ctest's, which would otherwise wait for them for ever.
boot_wine_prefix
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1

status=0
guard=$(scripts/wine-run build/windows/tests/windows/wine_guard.exe) || status=$?
guard=${guard%$'\r'} # a line of a Windows text stream
if [ "$guard" != "KORVALE runs under Wine" ] || [ "$status" -ne 42 ]; then
  echo "Wine does not run the Windows programs (printed \"$guard\", exit $status): is wine32:i386 installed?" >&2
  exit 1
fi
ctest --preset windows -j "$(nproc)" "$@"
scripts/report-skips.sh build/windows
