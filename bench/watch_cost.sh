#!/usr/bin/env bash
# What the watch costs a whole run of korvale-decode: 30 minutes of telemetry at 11025 Hz
# (a frame every 7.2 s, its bytes wandering so that alarms are raised and cleared), decoded
# with no limit and with ten limits and a silence time, the two runs taking turns; prints the
# median wall and CPU (user + system) time of RUNS runs of each, unpinned.
#   bench/watch_cost.sh            (RUNS=7 MINUTES=30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
minutes=${MINUTES:-30}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
decode=build/default/apps/korvale-decode

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-watch-cost.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KORVALE_REGISTRY=$scratch/registry # the default parameter table: PA Temp, PA Power, RSSI

frames=()
for ((f = 0; f < minutes * 60 * 10 / 72; ++f)); do
  frames+=("$(printf '%02X%02X%02X' $(((f * 37) & 255)) $(((f * 53 + 101) & 255)) $(((f * 71 + 202) & 255)))")
done
"$tone" "$scratch/station.wav" "${frames[@]}"

limits=(--limit 'PA Temp<60~2' --limit 'PA Temp>-20' --limit 'PA Power=4..6~0.2' --limit 'PA Power>1'
        --limit 'PA Power<9' --limit 'RSSI>-110~3' --limit 'RSSI<-20' --limit 'RSSI=-130..-30'
        --limit 'PA Temp=0..80' --limit 'RSSI>-120' --silence 10)

# One run's wall and CPU seconds, "WALL CPU".
timed() {
  local TIMEFORMAT='%R %U %S' line
  line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$line"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$scratch/none" && : >"$scratch/ten"
for ((run = 0; run < runs; ++run)); do
  timed "$decode" --no-log "$scratch/station.wav" >>"$scratch/none"
  timed "$decode" --no-log "${limits[@]}" "$scratch/station.wav" >>"$scratch/ten"
done
events=$("$decode" --no-log "${limits[@]}" "$scratch/station.wav" | grep -c -E ' (ALARM|CLEAR) ' || true)
echo "${#frames[@]} frames, $events alarms and clears, $(nproc) cores, median of $runs runs"
for name in none ten; do
  label=$([ "$name" = none ] && echo "no limit" || echo "ten limits")
  printf '%-11s wall %s s  CPU %s s\n' "$label" "$(cut -d' ' -f1 "$scratch/$name" | median)" \
    "$(cut -d' ' -f2 "$scratch/$name" | median)"
done
