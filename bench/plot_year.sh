#!/usr/bin/env bash
# What korvale-plot costs on a year of telemetry, as a whole program: writes 365 daily logs of a
# frame every minute (three parameters wandering, one spike), then draws them as lines into a
# PNG and into an SVG, RUNS times each, and prints the median wall time, CPU time (user +
# system) and peak resident size, and the SVG's size. With BASE set to another build directory
# (an earlier commit's build/default), its korvale-plot runs too, the two taking turns.
#   bench/plot_year.sh                         (RUNS=5 by default)
#   BASE=/path/to/old/build/default bench/plot_year.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-plot >/dev/null
builds=(new)
declare -A plot=([new]=build/default/apps/korvale-plot)
if [ -n "${BASE:-}" ]; then
  builds+=(base)
  plot[base]=$BASE/apps/korvale-plot
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-plot-year.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KORVALE_REGISTRY=$scratch/registry # the default parameter table: PA Temp, PA Power, RSSI

# 2026-01-01 to 2026-12-31, 1440 frames a day; a single frame on 2026-07-02 12:00 reads 99.99 °C.
mkdir "$scratch/logs"
awk -v dir="$scratch/logs" 'BEGIN {
  split("31 28 31 30 31 30 31 31 30 31 30 31", length_of)
  n = 0
  for (month = 1; month <= 12; ++month)
    for (day = 1; day <= length_of[month]; ++day) {
      file = sprintf("%s/KORVALE2026%02d%02d.csv", dir, month, day)
      stamp = sprintf("KORVALE v1.1,2026%02d%02d ", month, day)
      printf "%s00:00:00.000,UTC,Open   \r\n%s00:00:00.000,UTC,Start  \r\n", stamp, stamp > file
      for (minute = 0; minute < 1440; ++minute) {
        a = (n * 7) % 200 + 20; b = (n * 13) % 256; c = (n * 3) % 256
        temp = (month == 7 && day == 2 && minute == 720) ? "99.99" : sprintf("%.4g", a * 0.1)
        printf "%s%02d:%02d:%02d.%03d,UTC,Data   ,%X%X%X%X%X%X,%3d,%3d,%3d,  0,  0,%s,%.4g,%.4g,0,0\r\n",
          stamp, int(minute / 60), minute % 60, n % 60, n % 1000, a % 16, int(a / 16), b % 16, int(b / 16),
          c % 16, int(c / 16), a, b, c, temp, b * 0.02, c * 0.5 - 140 > file
        ++n
      }
      printf "%s23:59:59.000,UTC,Stop  \r\n%s23:59:59.500,UTC,Close  \r\n", stamp, stamp > file
      close(file)
    }
}'

# One run's "WALL CPU PEAK_KB".
timed() {
  /usr/bin/time -f '%e %U %S %M' -o "$scratch/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$scratch/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for format in png svg; do
  for build in "${builds[@]}"; do : >"$scratch/$build.times.$format"; done
  for ((run = 0; run <= runs; ++run)); do # the first round warms the caches and is not counted
    for build in "${builds[@]}"; do
      line=$(timed "${plot[$build]}" --gap 0 -o "$scratch/$build.$format" "$scratch/logs")
      [ "$run" -gt 0 ] && echo "$line" >>"$scratch/$build.times.$format"
    done
  done
done

frames=$(cat "$scratch"/logs/*.csv | grep -c ',Data ')
echo "$frames frames in 365 logs, joined into lines (--gap 0); median of $runs runs, taking turns; $(nproc) cores"
printf '%-6s %-6s %10s %10s %12s %12s\n' build format "wall (s)" "CPU (s)" "peak RSS MB" "file MB"
for format in png svg; do
  for build in "${builds[@]}"; do
    times=$scratch/$build.times.$format
    printf '%-6s %-6s %10s %10s %12s %12s\n' "$build" "$format" "$(cut -d' ' -f1 "$times" | median)" \
      "$(cut -d' ' -f2 "$times" | median)" \
      "$(cut -d' ' -f3 "$times" | median | awk '{ printf "%.1f", $1 / 1024 }')" \
      "$(stat -c %s "$scratch/$build.$format" | awk '{ printf "%.2f", $1 / 1048576 }')"
  done
done
