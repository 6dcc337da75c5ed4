#!/usr/bin/env bash
# What korvale-decode costs at each common rate, as a whole program and unpinned: writes MINUTES
# (default 30) of telemetry in noise with korvale-tone at 8000, 11025, 16000, 22050, 44100 and
# 48000 Hz, mono and stereo, and times `korvale-decode --no-log` on each, CPU (user + system)
# and wall, the median of RUNS (default 5) runs after a warm-up. When BASE names an earlier
# build directory, its korvale-decode takes turns with this one on the same files (A, B, A, B …)
# and the ratios are printed. Beside them runs SpanDSP's DTMF receiver (Debian's libspandsp-dev)
# fed by libsndfile and, away from 8000 Hz, libsoxr: bench/spandsp_dtmf.c, built here.
#   bench/rates_speed.sh                       this build and the peer
#   BASE=../base/build/default bench/rates_speed.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-5}
minutes=${MINUTES:-30}
scripts/install-deps.sh libspandsp-dev
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
decode=build/default/apps/korvale-decode
base=${BASE:+$BASE/apps/korvale-decode}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-rates-speed.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
peer=$scratch/spandsp_dtmf
# shellcheck disable=SC2046 # pkg-config's flags are words
cc -O2 -o "$peer" bench/spandsp_dtmf.c $(pkg-config --cflags --libs spandsp sndfile soxr)

# A frame of three bytes every 7.2 s (6 s of silence, six keys of 200 ms), in white noise.
frames=()
for ((f = 0; f < minutes * 60 * 10 / 72; ++f)); do
  frames+=("$(printf '%02X%02X%02X' $(((f * 37) & 255)) $(((f * 37 + 101) & 255)) $(((f * 37 + 202) & 255)))")
done
seconds=$((${#frames[@]} * 72 / 10))

recordings=()
for rate in 8000 11025 16000 22050 44100 48000; do
  for channels in 1 2; do
    recordings+=("$rate-$channels")
    "$tone" --rate "$rate" --channels "$channels" --snr 15 "$scratch/$rate-$channels.wav" "${frames[@]}" &
  done
done
wait

# One run of the command: "CPU wall" in seconds.
timed() {
  local TIMEFORMAT='%U %S %R' line
  line=$({ time "$@" >/dev/null 2>&1; } 2>&1)
  awk '{ printf "%.3f %.3f\n", $1 + $2, $3 }' <<<"$line"
}

median() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

# Runs the named programs in turns, RUNS rounds after one round of warm-up, and prints each
# one's median CPU and wall time: "cpu wall" per program, one line each.
in_turns() {
  local file=$1 round program
  shift
  local -a results=()
  for program in "$@"; do timed "$program" "$file" >/dev/null; done
  for ((round = 0; round < runs; ++round)); do
    local i=0
    for program in "$@"; do
      results[i]+="$(timed "$program" "$file")"$'\n'
      i=$((i + 1))
    done
  done
  for ((i = 0; i < $#; ++i)); do
    echo "$(cut -d' ' -f1 <<<"${results[i]%$'\n'}" | median) $(cut -d' ' -f2 <<<"${results[i]%$'\n'}" | median)"
  done
}

times() { awk -v audio="$seconds" -v t="$1" 'BEGIN { printf "%.0fx", (t > 0 ? audio / t : 0) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }'; }

decode_quietly() { "$decode" --no-log "$@"; }
base_quietly() { "$base" --no-log "$@"; }

echo "$seconds s of audio per recording; whole processes, unpinned, medians of $runs runs taking turns; cores: $(nproc)"
header="recording   this CPU (x)        wall (x)         peer CPU  peer/this"
[ -n "$base" ] && header+="  base CPU  base/this  base wall"
echo "$header"
for recording in "${recordings[@]}"; do
  file="$scratch/$recording.wav"
  if [ "$(wc -l < <("$decode" --no-log "$file"))" -ne "${#frames[@]}" ]; then
    echo "korvale-decode did not decode every frame of $recording" >&2
    exit 1
  fi
  programs=(decode_quietly "$peer")
  [ -n "$base" ] && programs+=(base_quietly)
  mapfile -t medians < <(in_turns "$file" "${programs[@]}")
  read -r cpu wall <<<"${medians[0]}"
  read -r peer_cpu _ <<<"${medians[1]}"
  line=$(printf '%-11s %-19s %-16s %-9s %-10s' "$recording" "$cpu ($(times "$cpu"))" "$wall ($(times "$wall"))" \
    "$peer_cpu" "$(ratio "$cpu" "$peer_cpu")")
  if [ -n "$base" ]; then
    read -r base_cpu base_wall <<<"${medians[2]}"
    line+=$(printf ' %-9s %-10s %s' "$base_cpu" "$(ratio "$cpu" "$base_cpu")" "$base_wall")
  fi
  echo "$line"
done
