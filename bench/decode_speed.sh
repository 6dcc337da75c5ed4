#!/usr/bin/env bash
# How fast korvale-decode gets through a recording, as a whole program: writes 30 minutes of
# telemetry in noise with korvale-tone at 11025 Hz mono, 44.1 kHz stereo, 8 kHz and 48 kHz mono,
# times `korvale-decode --no-log` on each (user + system CPU time of the process, the median of
# RUNS runs) and prints the multiple of real time. Where sox is installed, the same for sox
# merely decoding each file to raw 11025 Hz mono PCM, the cost of reading and resampling alone.
#   bench/decode_speed.sh            (RUNS=5 MINUTES=30 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
minutes=${MINUTES:-30}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
decode=build/default/apps/korvale-decode

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-decode-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A frame of three bytes every 7.2 s (6 s of silence, six keys of 200 ms), in white noise.
frames=()
for ((f = 0; f < minutes * 60 * 10 / 72; ++f)); do
  frames+=("$(printf '%02X%02X%02X' $(((f * 37) & 255)) $(((f * 37 + 101) & 255)) $(((f * 37 + 202) & 255)))")
done
seconds=$((${#frames[@]} * 72 / 10))

# name rate channels
recordings=("11025-mono 11025 1" "44100-stereo 44100 2" "8000-mono 8000 1" "48000-mono 48000 1")
for recording in "${recordings[@]}"; do
  read -r name rate channels <<<"$recording"
  "$tone" --rate "$rate" --channels "$channels" --snr 15 "$scratch/$name.wav" "${frames[@]}"
done

# The median over `runs` runs of the CPU time (user + system, seconds) of the command.
median_cpu() {
  local times=() TIMEFORMAT='%U %S' line
  for ((run = 0; run < runs; ++run)); do
    line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    times+=("$(awk '{ printf "%.3f", $1 + $2 }' <<<"$line")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

times_real_time() { awk -v audio="$seconds" -v cpu="$1" 'BEGIN { printf "%.0fx", (cpu > 0 ? audio / cpu : 0) }'; }

echo "$seconds s of audio per recording; CPU time (user + system) of the whole process, median of $runs runs; cores available: $(nproc)"
printf '%-14s %-28s %-20s\n' recording "korvale-decode --no-log" "sox to raw 11025 Hz"
for recording in "${recordings[@]}"; do
  read -r name _ _ <<<"$recording"
  file="$scratch/$name.wav"
  cpu=$(median_cpu "$decode" --no-log "$file")
  if [ "$(wc -l < <("$decode" --no-log "$file"))" -ne "${#frames[@]}" ]; then
    echo "korvale-decode did not decode every frame of $name" >&2
    exit 1
  fi
  decoded="$cpu s ($(times_real_time "$cpu"))"
  resampled="-"
  if command -v sox >/dev/null; then
    cpu=$(median_cpu sox "$file" -t raw -r 11025 -e signed -b 16 -c 1 /dev/null)
    resampled="$cpu s ($(times_real_time "$cpu"))"
  fi
  printf '%-14s %-28s %-20s\n' "$name" "$decoded" "$resampled"
done
