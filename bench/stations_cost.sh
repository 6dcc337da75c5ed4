#!/usr/bin/env bash
# What a second station costs: korvale-decode as users run it, whole processes and unpinned,
# on MINUTES of telemetry in noise: a stereo recording (the same audio on both channels)
# decoded as one station (its channels mixed) and as two (--split-channels), and the mono
# recording of that audio as one station, taking turns run by run. Prints the medians of RUNS
# runs (after a warm-up run of each) of the wall and CPU time, and the CPU of two stations
# against one: of the same stereo recording, which must not pass 2 (exit 1 when it does, or
# when the stations did not each decode every frame the one station did), and of the mono one.
#   bench/stations_cost.sh            (RUNS=7 MINUTES=60 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
minutes=${MINUTES:-60}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
decode=build/default/apps/korvale-decode

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-stations.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KORVALE_REGISTRY=$scratch/registry

# A frame of three bytes every 7.2 s (6 s of silence, six keys of 200 ms), in white noise.
frames=()
for ((f = 0; f < minutes * 60 * 10 / 72; ++f)); do
  frames+=("$(printf '%02X%02X%02X' $(((f * 37) & 255)) $(((f * 37 + 101) & 255)) $(((f * 37 + 202) & 255)))")
done
"$tone" --snr 15 "$scratch/mono.wav" "${frames[@]}"
"$tone" --snr 15 --channels 2 "$scratch/stereo.wav" "${frames[@]}"
mono=(--no-log "$scratch/mono.wav")
one=(--no-log "$scratch/stereo.wav")
two=(--no-log --split-channels "$scratch/stereo.wav")

"$decode" "${one[@]}" >"$scratch/one.out"
"$decode" "${two[@]}" >"$scratch/two.out"
heard=$(grep -c ' PA Temp=' "$scratch/one.out" || true)
if [ "$heard" -ne "${#frames[@]}" ] || [ "$(grep -c '^ch1: .* PA Temp=' "$scratch/two.out" || true)" -ne "$heard" ] ||
  [ "$(grep -c '^ch2: .* PA Temp=' "$scratch/two.out" || true)" -ne "$heard" ]; then
  echo "the stations did not each decode every frame" >&2
  exit 1
fi

# One run: "WALL CPU".
run() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$({ time "$decode" "$@" >/dev/null; } 2>&1)
  awk -v t="$times" 'BEGIN { split(t, v, " "); printf "%.3f %.3f\n", v[1], v[2] + v[3] }'
}
run "${mono[@]}" >/dev/null
run "${one[@]}" >/dev/null
run "${two[@]}" >/dev/null
for ((r = 0; r < runs; ++r)); do
  run "${mono[@]}" >>"$scratch/runs.mono"
  run "${one[@]}" >>"$scratch/runs.one"
  run "${two[@]}" >>"$scratch/runs.two"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_median() { cut -d' ' -f"$2" "$1" | median; }
echo "$minutes minutes of audio at 11025 Hz, ${#frames[@]} frames; $(nproc) cores; unpinned; medians of $runs runs"
printf '%-28s %8s %8s\n' "" "wall s" "CPU s"
row() { printf '%-28s %8s %8s\n' "$1" "$(column_median "$scratch/runs.$2" 1)" "$(column_median "$scratch/runs.$2" 2)"; }
row "mono, one station" mono
row "stereo, one station (mixed)" one
row "stereo, two stations" two
cpu_ratio() {
  awk -v a="$(column_median "$scratch/runs.$1" 2)" -v b="$(column_median "$scratch/runs.$2" 2)" \
    'BEGIN { printf "%.2f", a / b }'
}
ratio=$(cpu_ratio two one)
echo "CPU of two stations / one station of the same recording: $ratio; / the mono recording: $(cpu_ratio two mono)"
awk -v r="$ratio" 'BEGIN { exit !(r <= 2.0) }' || { echo "two stations cost more than twice one" >&2; exit 1; }
