#!/usr/bin/env bash
# The Windows package: build/windows/korvale-<version>-win32.zip, with the programs of the
# Windows build (stripped), README.txt for Windows users and the licence (both with CR LF line
# ends), and build/windows/korvale-<version>-win32-setup.exe, the installer of the same files
# (makensis, packaging/windows/korvale.nsi).
# Every program must import only the system's own DLLs. Then both are tried under Wine, in one
# fresh prefix: unpacked, the zip's korvale-tone.exe writes a WAV that its korvale-decode.exe
# decodes into a log that its korvale-plot.exe charts as a PNG; the installer installs silently,
# the installed programs do the same, and the uninstaller takes away what it installed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/windows
scripts/install-deps.sh zip unzip binutils-mingw-w64-i686 nsis
scripts/build.sh windows

fail() {
  echo "$0: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name="korvale-$version-win32"

# Whatever programs the build made (the window program where it has it).
programs=()
for program in "$build"/apps/korvale*.exe; do
  [ -f "$program" ] && programs+=("$program")
done
for required in korvale-decode korvale-tone korvale-plot; do
  [ -f "$build/apps/$required.exe" ] || fail "the build has not made $required.exe"
done

# Windows' own DLLs, which every Windows has; anything else would have to travel with the programs.
# korvale-plot.exe draws with gdiplus.dll and encodes into memory of ole32.dll's streams.
system_dlls=' advapi32.dll comctl32.dll comdlg32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll winmm.dll '
for program in "${programs[@]}"; do
  while read -r dll; do
    [[ "$system_dlls" == *" ${dll,,} "* ]] || fail "$(basename "$program") imports $dll, which is not one of Windows' own DLLs"
  done < <(i686-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

stage="$build/package/$name"
setup="$build/$name-setup.exe"
rm -rf "$build/package" "$build/$name.zip" "$setup"
mkdir -p "$stage"
cp "${programs[@]}" "$stage/"
i686-w64-mingw32-strip "$stage"/*.exe # the debugging symbols of the static runtime, half of each file
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
(cd "$build/package" && zip -q -X -r "../$name.zip" "$name")
unzip -l "$build/$name.zip"

# The installer: the version resource wants four numbers.
version_quad=$version
while [ "$(tr -cd . <<<"$version_quad" | wc -c)" -lt 3 ]; do version_quad+=.0; done
makensis -V2 -DVERSION="$version" -DVERSION_QUAD="$version_quad" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/$setup" \
  packaging/windows/korvale.nsi
ls -l "$setup"

# Tried as a user would, in a Wine prefix of its own made once for both.
trial=$(mktemp -d)
export WINEPREFIX="$trial/wine" WINEDEBUG=-all
trap 'wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$trial"' EXIT
# Wine's own processes start with the prefix and outlive the programs: away from our streams.
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1

# The programs in DIR (WHAT they are, for the message): korvale-tone.exe writes a test WAV
# that korvale-decode.exe decodes into a log, which korvale-plot.exe charts as a PNG.
try_programs() {
  local dir=$1 what=$2
  rm -rf "$trial/logs" "$trial/chart.png"
  mkdir "$trial/logs"
  scripts/wine-run "$dir\\korvale-tone.exe" "$trial/test.wav" 0A2D96 112233
  scripts/wine-run "$dir\\korvale-decode.exe" --log-dir "$trial/logs" "$trial/test.wav" >"$trial/decoded.txt"
  cat "$trial/decoded.txt"
  [ "$(cut -d' ' -f2 "$trial/decoded.txt" | tr '\n' ' ')" = "0A2D96 112233 " ] ||
    fail "the $what korvale-decode.exe did not decode what its korvale-tone.exe wrote"
  scripts/wine-run "$dir\\korvale-plot.exe" -o "$trial/chart.png" "$trial/logs"
  [ "$(head -c 8 "$trial/chart.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "the $what korvale-plot.exe did not chart the log as a PNG"
}

unzip -q "$build/$name.zip" -d "$trial"
grep -q $'\r$' "$trial/$name/README.txt" || fail "README.txt does not have CR LF line ends"
try_programs "$(winepath -w "$trial/$name")" "zip's"

# The installer, silent (/S): the package's files in Program Files\KORVALE, the Start menu's
# entry for the window, the uninstaller in Add/Remove Programs.
scripts/wine-run "$setup" /S
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVALE'
registry_value() {
  scripts/wine-run reg query "$key" /v "$1" | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
installed=$(registry_value InstallLocation)
program_files=$(scripts/wine-run cmd /c echo %ProgramFiles% | tr -d '\r')
[ "$installed" = "$program_files\\KORVALE" ] || fail "the installer installed into \"$installed\", not $program_files\\KORVALE"
for value in "DisplayName=KORVALE" "DisplayVersion=$version" "Publisher=Brellmoor" \
  "UninstallString=\"$installed\\uninstall.exe\"" "QuietUninstallString=\"$installed\\uninstall.exe\" /S"; do
  [ "$(registry_value "${value%%=*}")" = "${value#*=}" ] ||
    fail "the Add/Remove Programs entry has ${value%%=*} \"$(registry_value "${value%%=*}")\", not \"${value#*=}\""
done
directory=$(winepath -u "$installed")
start_menu=$(winepath -u "$(scripts/wine-run cmd /c echo %ProgramData% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\KORVALE")
installed_files=("$directory/uninstall.exe")
for file in "$stage"/*; do
  cmp -s "$file" "$directory/$(basename "$file")" || fail "the installer did not install $(basename "$file") as packaged"
  installed_files+=("$directory/$(basename "$file")")
done
if [ -f "$stage/korvale.exe" ]; then
  [ -f "$start_menu/KORVALE.lnk" ] || fail "the installer made no Start-menu entry for korvale.exe"
  installed_files+=("$start_menu/KORVALE.lnk" "$start_menu/README.lnk")
fi
try_programs "$installed" "installed"

# Uninstalled silently where it is (_?=, which must come last and unquoted: a batch file's line
# as it stands); the uninstaller itself is then left for its caller to delete.
printf '@"%s\\uninstall.exe" /S _?=%s\r\n' "$installed" "$installed" >"$trial/uninstall.bat"
scripts/wine-run cmd /c "$(winepath -w "$trial/uninstall.bat")"
for file in "${installed_files[@]}"; do
  [ "$file" = "$directory/uninstall.exe" ] || [ ! -e "$file" ] || fail "the uninstaller left $file"
done
[ ! -e "$start_menu" ] || fail "the uninstaller left the Start menu's folder KORVALE"
! scripts/wine-run reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left $key"
left=$(find "$directory" -mindepth 1 ! -name uninstall.exe)
[ -z "$left" ] || fail "the uninstaller left $left"
echo "$build/$name.zip"
echo "$setup"
