#!/usr/bin/env bash
# korvale-decode as users run it, whole processes and unpinned: 30 minutes of telemetry in noise
# at 11025 Hz mono (wall and CPU time, the multiple of real time, and the context switches of
# the process as getrusage counts them, voluntary + involuntary, per 100 blocks of 256 samples),
# and 200 one-minute recordings decoded one process each in a loop (the loop's wall time), and
# the same 200 in one run of this build, one after another and with -j (a receiver per core).
# Given the build directory of another build (BASE, e.g. a scratch worktree's build/default),
# the two programs take turns run by run, their outputs must be the same byte for byte, and the
# ratios are printed; the 30-minute recording's log and spectrum file must be the same too.
# Medians of RUNS runs after one warm-up run of each.
#   bench/decode_runs.sh [BASE]            (RUNS=7 LOOPS=5 MINUTES=30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-7}
loops=${LOOPS:-5}
minutes=${MINUTES:-30}
base=${1:-}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
programs=(build/default/apps/korvale-decode)
labels=(this)
if [ -n "$base" ]; then
  programs+=("$base/apps/korvale-decode")
  labels+=(base)
fi
for program in "${programs[@]}"; do
  [ -x "$program" ] || { echo "no korvale-decode at $program" >&2; exit 1; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-decode-runs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export KORVALE_REGISTRY=$scratch/registry

# A frame of three bytes every 7.2 s (6 s of silence, six keys of 200 ms), in white noise.
frames_for() {
  local f
  for ((f = 0; f < $1 * 60 * 10 / 72; ++f)); do
    printf '%02X%02X%02X\n' $(((f * 37) & 255)) $(((f * 37 + 101) & 255)) $(((f * 37 + 202) & 255))
  done
}
mapfile -t long_frames < <(frames_for "$minutes")
mapfile -t short_frames < <(frames_for 1)
"$tone" --snr 15 "$scratch/long.wav" "${long_frames[@]}"
"$tone" --snr 15 "$scratch/short.wav" "${short_frames[@]}"
mkdir "$scratch/archive"
for ((i = 0; i < 200; ++i)); do
  cp "$scratch/short.wav" "$scratch/archive/$(printf '%03d' "$i").wav"
done
seconds=$(awk -v f="${#long_frames[@]}" 'BEGIN { printf "%.1f", f * 7.2 }')
blocks=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 11025 / 256 }')

# The same keys, frames and values from every program, on both recordings: the timeline starts
# at a given time, and keys' ticks (which start from the system's tick count) are counted from
# the first key's.
from_first_tick() { awk '/^key / { if (first == "") first = $5; $5 -= first } { print }'; }
start=(--start-time 2026-06-01T00:00:00Z)
# The first run stores the default parameter table, which later runs read back as text.
"${programs[0]}" --no-log "$scratch/short.wav" >/dev/null
# The spectrum's rows likewise count their ticks from the first row's (modulo 2^32).
spectrum_from_first_tick() {
  awk -F, -v OFS=, '/^[0-9]/ { if (first == "") first = $2; $2 = (($2 - first) % 4294967296 + 4294967296) % 4294967296 } { print }'
}
for ((p = 0; p < ${#programs[@]}; ++p)); do
  label=${labels[p]}
  mkdir "$scratch/log.$label"
  "${programs[p]}" --keys "${start[@]}" --log-dir "$scratch/log.$label" --spectrum "$scratch/spectrum.$label" \
    "$scratch/long.wav" | from_first_tick >"$scratch/long.$label"
  spectrum_from_first_tick <"$scratch/spectrum.$label" >"$scratch/spectra.$label"
  cat "$scratch/log.$label"/* >"$scratch/logs.$label"
  rm -r "$scratch/spectrum.$label" "$scratch/log.$label"
  "${programs[p]}" --no-log --json "${start[@]}" "$scratch/short.wav" >"$scratch/short.$label"
done
if [ "$(grep -vc '^key ' "$scratch/long.this" || true)" -ne "${#long_frames[@]}" ]; then
  echo "korvale-decode did not decode every frame of the 30-minute recording" >&2
  exit 1
fi
# One run of the 200 prints what a run of them in turn prints, each recording's lines whole and in order.
"${programs[0]}" --no-log --start-time file "$scratch"/archive/*.wav >"$scratch/archive.in-turn"
"${programs[0]}" --no-log --start-time file -j "$scratch"/archive/*.wav >"$scratch/archive.at-once"
if ! cmp -s "$scratch/archive.in-turn" "$scratch/archive.at-once" ||
  [ "$(wc -l <"$scratch/archive.at-once")" -ne $((200 * ${#short_frames[@]})) ]; then
  echo "korvale-decode -j did not print every frame of the 200 recordings as one at a time does" >&2
  exit 1
fi
for name in long short logs spectra; do
  if [ -n "$base" ] && ! diff "$scratch/$name.this" "$scratch/$name.base" >"$scratch/differences"; then
    echo "the two builds' $name (of the recordings, the 30-minute log, its spectrum) differ:" >&2
    head "$scratch/differences" >&2
    exit 1
  fi
done

# One run of the long recording: "WALL CPU SWITCHES". Bash times it to the millisecond (its
# CPU time includes /usr/bin/time's own, a few hundred microseconds), /usr/bin/time reports
# the program's context switches.
long_run() {
  local TIMEFORMAT='%3R %3U %3S' times
  times=$({ time /usr/bin/time -f '%w %c' -o "$scratch/rusage" "$1" --no-log "$scratch/long.wav" >/dev/null; } 2>&1)
  awk -v t="$times" 'BEGIN { split(t, v, " ") } { printf "%.3f %.3f %d\n", v[1], v[2] + v[3], $1 + $2 }' "$scratch/rusage"
}

# One loop over the archive, a process per recording: its wall seconds.
loop_run() {
  local start end file
  start=$(date +%s.%N)
  for file in "$scratch"/archive/*.wav; do
    "$1" --no-log "$file" >/dev/null
  done
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

# One run over the whole archive, in turn or with the options given: its wall seconds.
archive_run() {
  local start end
  start=$(date +%s.%N)
  "$1" --no-log "${@:2}" "$scratch"/archive/*.wav >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

: >"$scratch/archive-runs.in-turn" && : >"$scratch/archive-runs.at-once"
for ((run = 0; run < runs; ++run)); do
  archive_run "${programs[0]}" >>"$scratch/archive-runs.in-turn"
  archive_run "${programs[0]}" -j >>"$scratch/archive-runs.at-once"
done

for ((p = 0; p < ${#programs[@]}; ++p)); do
  long_run "${programs[p]}" >/dev/null
  : >"$scratch/runs.${labels[p]}" && : >"$scratch/loops.${labels[p]}"
done
for ((run = 0; run < runs; ++run)); do
  for ((p = 0; p < ${#programs[@]}; ++p)); do
    long_run "${programs[p]}" >>"$scratch/runs.${labels[p]}"
  done
done
for ((run = 0; run < loops; ++run)); do
  for ((p = 0; p < ${#programs[@]}; ++p)); do
    loop_run "${programs[p]}" >>"$scratch/loops.${labels[p]}"
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column_median() { cut -d' ' -f"$2" "$1" | median; }

echo "$seconds s of audio ($blocks blocks) at 11025 Hz mono; $(nproc) cores; unpinned; medians of $runs runs"
echo "200 one-minute recordings, a process each: median of $loops loops${base:+; both builds print and log the same, and write the same spectrum}"
declare -A walls cpus loop_walls
printf '%-6s %-18s %-18s %-22s %s\n' build "wall" "CPU" "context switches" "200 recordings, wall"
for label in "${labels[@]}"; do
  wall=$(column_median "$scratch/runs.$label" 1)
  cpu=$(column_median "$scratch/runs.$label" 2)
  switches=$(column_median "$scratch/runs.$label" 3)
  loop=$(median <"$scratch/loops.$label")
  printf '%-6s %-18s %-18s %-22s %s\n' "$label" \
    "$(awk -v t="$wall" -v a="$seconds" 'BEGIN { printf "%.3f s (%.0fx)", t, a / t }')" \
    "$(awk -v t="$cpu" -v a="$seconds" 'BEGIN { printf "%.3f s (%.0fx)", t, a / t }')" \
    "$(awk -v n="$switches" -v b="$blocks" 'BEGIN { printf "%d (%.2f / 100 blocks)", n, n * 100 / b }')" \
    "$loop s"
  walls[$label]=$wall cpus[$label]=$cpu loop_walls[$label]=$loop
done
echo "200 recordings in one run of this build: one after another $(median <"$scratch/archive-runs.in-turn") s," \
  "-j ($(nproc) at once) $(median <"$scratch/archive-runs.at-once") s (medians of $runs runs)"
if [ -n "$base" ]; then
  awk -v w1="${walls[this]}" -v w2="${walls[base]}" -v c1="${cpus[this]}" -v c2="${cpus[base]}" \
    -v l1="${loop_walls[this]}" -v l2="${loop_walls[base]}" \
    'BEGIN { printf "base / this: wall %.2f, CPU %.2f, 200 recordings %.2f\n", w2 / w1, c2 / c1, l2 / l1 }'
fi
