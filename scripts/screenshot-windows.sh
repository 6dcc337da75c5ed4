#!/usr/bin/env bash
# A picture of korvale.exe in docs/: the Windows build's receiver under Wine on an Xvfb of its
# own, in English (scripts/screenshot-windows.sh, or with "en": docs/korvale-windows.png) or with
# its original Chinese texts ("zh": docs/korvale-windows-zh.png), decoding telemetry played into a private PulseAudio sink
# (scripts/pulse-sink.sh), whose monitor is the wave-input device Wine offers. The window is
# started with --start; once three frames have reached the log, pictures are taken until the
# fourth has too, as fast as they come, so that some fall on the keys' 100 ms tone pairs; the one
# whose spectrum shows a key's peaks best is kept (scripts/spectrum-shot.sh). The English window
# needs no CJK font. Debian's Wine comes without fonts of its own, so for the Chinese one the
# system's faces (menus, captions) are WenQuanYi Micro Hei in the scratch prefix, the CJK font of
# the Linux build, which the dialogs find as one of their Chinese faces.
# Run after scripts/test.sh windows has built the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
language=${1:-en}
case $language in
  en) picture=docs/korvale-windows.png ;;
  zh) picture=docs/korvale-windows-zh.png ;;
  *) echo "usage: $0 [en|zh]" >&2; exit 2 ;;
esac
scripts/install-deps.sh x11-apps x11-utils imagemagick # xwd, xwininfo, ImageMagick 6
apps="$PWD/build/windows/apps"
[ -f "$apps/korvale.exe" ] || { echo "no $apps/korvale.exe: run scripts/test.sh windows first" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all PULSE_SERVER="unix:$work/pulse/native"
# shellcheck source=scripts/wine-display.sh
. scripts/wine-display.sh
finish() {
  stop_wine_display
  scripts/pulse-sink.sh stop "$work/pulse" || true
  rm -rf "$work"
}
trap finish EXIT
scripts/pulse-sink.sh start "$work/pulse"
start_wine_display
boot_wine_prefix
wine "$apps/korvale-tone.exe" --snr 30 "$work/frames.raw" 0A1D96 D92D76 C82DA5 B82DB5 </dev/null >/dev/null 2>&1 ||
  { echo "korvale-tone.exe wrote no recording" >&2; exit 1; }

if [ "$language" = zh ]; then
  fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  for face in 'MS Sans Serif' 'MS Shell Dlg'; do
    wine reg add "$fonts" /v "$face" /d 'WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1
  done
fi
# Its log goes to the scratch directory, its current one; Start is pressed once the window is up.
(cd "$work" && wine "$apps/korvale.exe" --language "$language" --start </dev/null >/dev/null 2>&1) &
window=
for _ in $(seq 300); do
  window=$(xwininfo -root -tree | awk '/"KORVALE": \("korvale.exe"/ { print $1; exit }')
  [ -n "$window" ] && xwininfo -id "$window" | grep -q IsViewable && break
  window=
  sleep 0.1
done
[ -n "$window" ] || { echo "korvale.exe showed no window" >&2; exit 1; }

# How many records of KIND the day's log holds.
records() { cat "$work"/KORVALE*.csv 2>/dev/null | grep -c ",UTC,$1" || true; }
# Waits until the day's log holds COUNT records of KIND.
wait_for_records() {
  local kind=$1 count=$2
  for _ in $(seq 600); do
    [ "$(records "$kind")" -ge "$count" ] && return 0
    sleep 0.1
  done
  echo "korvale.exe logged no $kind record" >&2
  exit 1
}
wait_for_records Start 1
pacat --raw --format=s16le --rate=11025 --channels=1 "$work/frames.raw" &
wait_for_records Data 3
shots=()
SECONDS=0
while [ "$(records Data)" -lt 4 ]; do
  [ "$SECONDS" -lt 60 ] || { echo "korvale.exe logged no fourth frame" >&2; exit 1; }
  shots+=("$work/shot${#shots[@]}.png")
  xwd -id "$window" -silent >"$work/window.xwd"
  convert-im6.q16 "xwd:$work/window.xwd" "${shots[-1]}" # Debian's name of ImageMagick 6's convert
done
best=$(scripts/spectrum-shot.sh "${shots[@]}")
cp "$best" "$picture"
echo "$picture"
