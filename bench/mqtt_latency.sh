#!/usr/bin/env bash
# What publishing to MQTT costs korvale-decode, as whole programs against Debian's mosquitto
# broker on a loopback port:
# - latency: a recording of FRAMES frames paced at its own speed (--realtime) and published;
#   each frame line is stamped as korvale-decode prints it (perl, on the pipe) and as
#   mosquitto_sub receives the frame's message (%U), and the median and largest difference are
#   printed;
# - CPU: the same paced run without --mqtt beside it, and 30 minutes of telemetry decoded as
#   fast as possible with and without --mqtt; the CPU time (user + system) of each, and the
#   median of each round's difference.
# The runs of one round go side by side (they see the same machine), RUNS rounds; with BASE
# set to another build directory (an earlier commit's build/default), its korvale-decode runs
# in every round too.
#   bench/mqtt_latency.sh                          (RUNS=3 FRAMES=10 by default)
#   BASE=/path/to/old/build/default bench/mqtt_latency.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-3}
paced_frames=${FRAMES:-10}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone >/dev/null
tone=build/default/apps/korvale-tone
builds=(new)
declare -A decode=([new]=build/default/apps/korvale-decode)
if [ -n "${BASE:-}" ]; then
  builds+=(base)
  decode[base]=$BASE/apps/korvale-decode
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-mqtt-latency.XXXXXX")
broker_pid=
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export KORVALE_REGISTRY=$scratch/registry

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\nlog_dest none\nuser root\n' "$port" >"$scratch/mosquitto.conf"
/usr/sbin/mosquitto -c "$scratch/mosquitto.conf" >"$scratch/mosquitto.out" 2>&1 &
broker_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

frame_text() { printf '%02X%02X%02X' $((($1 * 37) & 255)) $((($1 * 37 + 101) & 255)) $((($1 * 37 + 202) & 255)); }
paced=() && for ((f = 0; f < paced_frames; ++f)); do paced+=("$(frame_text "$f")"); done
fast=() && for ((f = 0; f < 250; ++f)); do fast+=("$(frame_text "$f")"); done
"$tone" --gap 5.2s --snr 20 "$scratch/paced.wav" "${paced[@]}"
"$tone" --snr 15 "$scratch/fast.wav" "${fast[@]}"

TIMEFORMAT='%3R %3U %3S' # of bash's time: wall, user and system seconds, to the millisecond

# Runs a command, leaving "WALL USER+SYSTEM" in file $1.
cpu_of() {
  local out=$1
  shift
  { time "$@" >/dev/null 2>&1; } 2>"$out.raw"
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$out.raw" >"$out"
}

# Prints each frame line of korvale-decode's standard output as "UNIX_TIME FRAME".
stamp_lines() { perl -MTime::HiRes=time -ne '$| = 1; printf "%.6f %s\n", time, (split)[1]'; }

for ((run = 1; run <= runs; ++run)); do
  pids=()
  for build in "${builds[@]}"; do
    topic=bench/$build/$run
    mosquitto_sub -h 127.0.0.1 -p "$port" -t "$topic/frame" -F '%U %p' >"$scratch/sub.$build.$run" &
    pids+=($!)
  done
  sleep 1 # the subscriptions are made
  waits=()
  for build in "${builds[@]}"; do
    topic=bench/$build/$run
    { time "${decode[$build]}" --no-log --realtime --mqtt "mqtt://127.0.0.1:$port" --mqtt-topic "$topic" \
        "$scratch/paced.wav" 2>/dev/null; } 2>"$scratch/cpu.raw.$build.$run" | stamp_lines >"$scratch/printed.$build.$run" &
    waits+=($!)
    cpu_of "$scratch/plain.$build.$run" "${decode[$build]}" --no-log --realtime "$scratch/paced.wav" &
    waits+=($!)
  done
  wait "${waits[@]}"
  for build in "${builds[@]}"; do
    cpu_of "$scratch/fastplain.$build.$run" "${decode[$build]}" --no-log "$scratch/fast.wav"
    cpu_of "$scratch/fastmqtt.$build.$run" "${decode[$build]}" --no-log --mqtt "mqtt://127.0.0.1:$port" \
      --mqtt-topic "bench/fast/$build" "$scratch/fast.wav"
  done
  sleep 0.5 # the last messages reach the subscribers
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { sort -n | tail -1; }
# "MQTT / PLAIN (+N %)": the medians of the CPU times, and the median of each round's difference
# in per cent of its run without MQTT (the two ran side by side).
share() {
  paste "$1" "$2" | awk '{ printf "%.2f\n", ($2 > 0 ? ($1 - $2) / $2 * 100 : 0) }' >"$scratch/share"
  printf '%s / %s (%+.1f %%)' "$(median <"$1")" "$(median <"$2")" "$(median <"$scratch/share")"
}

echo "paced: $paced_frames frames at real time, $runs rounds; fast: 250 frames (30 min) at full speed; $(nproc) cores"
printf '%-6s %-28s %-34s %-30s\n' build "latency ms (median, max)" "paced CPU s: mqtt / plain (+%)" "fast CPU s: mqtt / plain (+%)"
for build in "${builds[@]}"; do
  : >"$scratch/latency.$build"
  for ((run = 1; run <= runs; ++run)); do
    # The moment each frame was received, by its frame text, against the moment it was printed.
    awk 'NR == FNR { split($0, parts, "\"frame\":\""); frame = substr(parts[2], 1, 6); got[frame] = $1; next }
         ($2 in got) { printf "%.3f\n", (got[$2] - $1) * 1000 }' \
      "$scratch/sub.$build.$run" "$scratch/printed.$build.$run" >>"$scratch/latency.$build"
    awk '{ printf "%.3f\n", $2 + $3 }' "$scratch/cpu.raw.$build.$run" >>"$scratch/paced.mqtt.$build"
    cut -d' ' -f2 "$scratch/plain.$build.$run" >>"$scratch/paced.plain.$build"
    cut -d' ' -f2 "$scratch/fastmqtt.$build.$run" >>"$scratch/fast.mqtt.$build"
    cut -d' ' -f2 "$scratch/fastplain.$build.$run" >>"$scratch/fast.plain.$build"
  done
  received=$(wc -l <"$scratch/latency.$build")
  latency="$(median <"$scratch/latency.$build"), $(largest <"$scratch/latency.$build") ($received of $((paced_frames * runs)))"
  printf '%-6s %-28s %-34s %-30s\n' "$build" "$latency" "$(share "$scratch/paced.mqtt.$build" "$scratch/paced.plain.$build")" \
    "$(share "$scratch/fast.mqtt.$build" "$scratch/fast.plain.$build")"
done
