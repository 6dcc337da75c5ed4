#!/usr/bin/env bash
# The Windows package: build/windows/korvale-<version>-win32.zip, with the programs of the
# Windows build (stripped), README.txt for Windows users and the licence (both with CR LF line
# ends).
# Every program must import only the system's own DLLs. Then the package is tried: unpacked,
# its korvale-tone.exe writes a signal that its korvale-decode.exe decodes into a log, and its
# korvale-plot.exe charts that log as a PNG, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
scripts/install-deps.sh zip unzip binutils-mingw-w64-i686
cmake --preset windows -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset windows

fail() {
  echo "$0: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name="korvale-$version-win32"

# The window program is part of the package where the build has it.
programs=()
for program in korvale korvale-decode korvale-tone korvale-plot; do
  [ -f "$build/apps/$program.exe" ] && programs+=("$build/apps/$program.exe")
done
[ ${#programs[@]} -ge 2 ] || fail "the build has not made korvale-decode.exe and korvale-tone.exe"

# Windows' own DLLs, which every Windows has; anything else would have to travel with the programs.
# korvale-plot.exe draws with gdiplus.dll and encodes into memory of ole32.dll's streams.
system_dlls=' advapi32.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll winmm.dll '
for program in "${programs[@]}"; do
  while read -r dll; do
    [[ "$system_dlls" == *" ${dll,,} "* ]] || fail "$(basename "$program") imports $dll, which is not one of Windows' own DLLs"
  done < <(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

stage="$build/package/$name"
rm -rf "$build/package" "$build/$name.zip"
mkdir -p "$stage"
cp "${programs[@]}" "$stage/"
i686-w64-mingw32-strip "$stage"/*.exe # the debugging symbols of the static runtime, half of each file
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd "$build/package" && zip -q -X -r "../$name.zip" "$name")
unzip -l "$build/$name.zip"

# Tried as a user would: unpacked into a fresh folder, a test signal made and decoded there.
trial=$(mktemp -d)
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$trial"' EXIT
unzip -q "$build/$name.zip" -d "$trial"
grep -q $'\r$' "$trial/$name/README.txt" || fail "README.txt does not have CR LF line ends"
# Wine's own processes start with the prefix and outlive the programs: away from our streams.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
scripts/wine-run "$trial/$name/korvale-tone.exe" "$trial/test.raw" 0A2D96 112233
mkdir "$trial/logs"
scripts/wine-run "$trial/$name/korvale-decode.exe" --log-dir "$trial/logs" - <"$trial/test.raw" >"$trial/decoded.txt"
cat "$trial/decoded.txt"
[ "$(cut -d' ' -f2 "$trial/decoded.txt" | tr '\n' ' ')" = "0A2D96 112233 " ] ||
  fail "the packaged korvale-decode.exe did not decode what korvale-tone.exe wrote"
scripts/wine-run "$trial/$name/korvale-plot.exe" -o "$trial/chart.png" "$trial/logs"
[ "$(head -c 8 "$trial/chart.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the packaged korvale-plot.exe did not chart the log as a PNG"
echo "$build/$name.zip"
