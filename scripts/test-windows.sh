#!/usr/bin/env bash
# The Windows build: cross-compiles with mingw-w64 (32-bit, static) and runs the suite under
# Wine, in a prefix of the build's own. Called by scripts/test.sh windows; further arguments go
# to ctest (scripts/test-windows.sh -L win32 --repeat until-fail:5).
set -euo pipefail
cd "$(dirname "$0")/.."

# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture i386
fi
scripts/install-deps.sh g++-mingw-w64-i686-posix googletest wine wine32:i386

cmake --preset windows -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset windows

export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all
# The dialogs need an X display: an Xvfb of the suite's own, on a display number it picks
# itself, there before Wine's desktop process starts (Wine's programs take its display).
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 </dev/null &
xvfb=$!
stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=$(cat "$display_file")
[ -n "$display" ] && [ -S "/tmp/.X11-unix/X$display" ] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$display"

# The prefix is booted first, and one wineserver serves the whole suite; both with their
# streams away from ctest's, which would otherwise wait for them for ever.
wineboot -i </dev/null >/dev/null 2>&1
# With no window manager to answer, Wine would wait up to 2 s for one at every window it shows
# or hides: the windows are left unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# A program that crashes ends with its error, without a crash dialog that waits for a click.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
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
