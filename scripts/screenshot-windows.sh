#!/usr/bin/env bash
# The picture of korvale.exe in docs/korvale-windows.png: the Windows build's receiver under Wine
# on an Xvfb of its own, taken from the X display once its window has stopped changing. Debian's
# Wine comes without fonts of its own, so in the scratch prefix the dialog font and the system's
# (menus, captions) are WenQuanYi Micro Hei, the CJK font of the Linux build.
# Run after scripts/test.sh windows has built the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh x11-apps x11-utils imagemagick # xwd, xwininfo, ImageMagick 6
program="$PWD/build/windows/apps/korvale.exe"
[ -f "$program" ] || { echo "no $program: run scripts/test.sh windows first" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# shellcheck source=scripts/wine-display.sh
. scripts/wine-display.sh
trap 'stop_wine_display; rm -rf "$work"' EXIT
start_wine_display
boot_wine_prefix
fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in 'MS Sans Serif' 'MS Shell Dlg'; do
  wine reg add "$fonts" /v "$face" /d 'WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
done

(cd "$work" && wine "$program" </dev/null >/dev/null 2>&1) & # its log goes to the scratch directory
window=
for _ in $(seq 300); do
  window=$(xwininfo -root -tree | awk '/"KORVALE": \("korvale.exe"/ { print $1; exit }')
  [ -n "$window" ] && xwininfo -id "$window" | grep -q IsViewable && break
  window=
  sleep 0.1
done
[ -n "$window" ] || { echo "korvale.exe showed no window" >&2; exit 1; }
previous=
for _ in $(seq 100); do
  xwd -id "$window" -silent >"$work/window.xwd"
  current=$(md5sum <"$work/window.xwd")
  [ "$current" = "$previous" ] && break
  previous=$current
  sleep 0.2
done
convert-im6.q16 "xwd:$work/window.xwd" docs/korvale-windows.png # Debian's name of ImageMagick 6's convert
echo "docs/korvale-windows.png"
