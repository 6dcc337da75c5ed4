#!/usr/bin/env bash
# Of pictures of korvale.exe's window, prints the name of the one whose spectrum shows a key's
# peaks best; exits 1 when none shows any.
#
#   scripts/spectrum-shot.sh PICTURE...
#
# A bar is a vertical run of black pixels, and nothing else in the window draws a black line
# nearly as tall as a key's peaks (text, the threshold line and control borders are short,
# horizontal or grey). The picture with the tallest bar wins, so one taken while a tone pair
# stands at full scale beats the dimmer start or end of a tone; of equally tall ones, the one with
# the least black, whose peaks are narrowest (a tone's onset smears over the bins around them).
# Only the spectrum's pixels decide: how well a PNG compresses says more about the text and the
# noise floor around than about the peaks. Needs ImageMagick 6 (Debian's convert-im6.q16).
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 PICTURE..." >&2
  exit 2
fi

# Shorter than a third of the spectrum frame and far taller than any line of text.
min_bar=64

# The picture as a plain PBM, 1 for each pure black pixel, through this: "LONGEST BLACK".
# shellcheck disable=SC2016 # an awk program, whose $ are awk's
bar_measure='
  /^#/ { next }  # comments: the window name that xwd recorded
  {
    for (i = 1; i <= NF; ++i) {
      if (++token <= 3) {  # P1, the width, the height
        if (token == 2) width = $i
        continue
      }
      x = pixel++ % width
      if ($i == 1) {
        ++black
        if (++run[x] > longest) longest = run[x]
      } else {
        run[x] = 0
      }
    }
  }
  END { print longest + 0, black + 0 }'

best='' best_bar=0 best_black=0
for picture in "$@"; do
  measure=$(convert-im6.q16 "$picture" -fill white +opaque black -compress none pbm:- | awk "$bar_measure")
  read -r bar black <<<"$measure"
  if [ "$bar" -gt "$best_bar" ] || { [ "$bar" -eq "$best_bar" ] && [ "$black" -lt "$best_black" ]; }; then
    best=$picture best_bar=$bar best_black=$black
  fi
done
if [ "$best_bar" -lt "$min_bar" ]; then
  echo "$0: no picture shows a spectrum bar of $min_bar pixels (the tallest has $best_bar)" >&2
  exit 1
fi
echo "$best"
