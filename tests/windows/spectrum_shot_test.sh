#!/usr/bin/env bash
# scripts/spectrum-shot.sh on pictures that scripts/screenshot-windows.sh took of korvale.exe
# under Wine while the fourth frame of its recording sounded (shots/):
#   peaks.png    a key's tone pair at full scale: two narrow peaks from the bottom to the top
#   smeared.png  a block across a tone's start: peaks as tall, spread over the bins around
#   partial.png  a block holding part of a tone: bars half as tall, the threshold above them
#   quiet.png    the gap before the frame: the noise floor and the threshold near the bottom
# The pictures without peaks are the larger PNGs (more text and noise to compress), so picking
# by file size keeps the wrong one.
#
# Usage: spectrum_shot_test.sh, with ImageMagick 6 installed (scripts/test-windows.sh does it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pick="$here/../../scripts/spectrum-shot.sh"
shots="$here/shots"

failures=0
# Each case: the pictures in the order given, then what is kept ("none": the picker fails).
while read -r expected pictures; do
  paths=()
  for picture in $pictures; do paths+=("$shots/$picture"); done
  status=0
  kept=$("$pick" "${paths[@]}" 2>/dev/null) || status=$?
  if [ "$expected" = none ]; then
    [ "$status" -eq 1 ] && [ -z "$kept" ] && continue
  else
    [ "$status" -eq 0 ] && [ "$kept" = "$shots/$expected" ] && continue
  fi
  echo "FAILED: of $pictures kept \"${kept##*/}\" (exit $status), not $expected" >&2
  failures=$((failures + 1))
done <<'EOF'
peaks.png quiet.png peaks.png
peaks.png peaks.png quiet.png
partial.png quiet.png partial.png
peaks.png partial.png peaks.png
peaks.png smeared.png peaks.png
peaks.png peaks.png smeared.png partial.png quiet.png
smeared.png quiet.png smeared.png partial.png
none quiet.png
EOF
[ "$failures" -eq 0 ] || exit 1
echo "the pictures with the tallest, narrowest peaks are kept"
