#!/usr/bin/env bash
# Whether korvale-decode keeps up with UDP audio far faster than real time, as a whole program:
# writes MINUTES of 48 kHz telemetry (a frame every 7.2 s) as raw PCM with korvale-tone, sends it
# to `korvale-decode -r 48000 --no-log udp:PORT` on loopback with bench/udp_sender at each of
# SPEEDS times real time, and prints for each the frames decoded of those sent and the
# decoder's CPU time (user + system) against the audio's length. The speed the decoder keeps up
# with is the highest at which it decodes every frame.
#   bench/udp_speed.sh            (MINUTES=10 SPEEDS="10 50 100 200 400 800" by default)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${MINUTES:-10}
speeds=${SPEEDS:-10 50 100 200 400 800}
cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode korvale-tone udp_sender >/dev/null
tone=build/default/apps/korvale-tone
decode=build/default/apps/korvale-decode
sender=build/default/bench/udp_sender

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-udp-speed.XXXXXX")
decoder=
trap '[ -n "$decoder" ] && kill "$decoder" 2>/dev/null; rm -rf "$scratch"' EXIT

frames=()
for ((f = 0; f < minutes * 60 * 10 / 72; ++f)); do
  frames+=("$(printf '%02X%02X%02X' $(((f * 37) & 255)) $(((f * 37 + 101) & 255)) $(((f * 37 + 202) & 255)))")
done
seconds=$((${#frames[@]} * 72 / 10))
"$tone" --rate 48000 --snr 15 "$scratch/audio.raw" "${frames[@]}" 2>/dev/null
# A second of silence after the last frame, so that its keys are out before the sender ends.
head -c 96000 /dev/zero >>"$scratch/audio.raw"

# A port of loopback that nothing holds now.
free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

echo "$seconds s of 48 kHz audio, ${#frames[@]} frames, in datagrams of 1024 samples; cores available: $(nproc)"
printf '%-8s %-10s %-10s %-16s %s\n' speed sent-in frames "decoder CPU" "CPU per audio"
for speed in $speeds; do
  port=$(free_port)
  "$decode" --no-log -r 48000 "udp:$port" >"$scratch/out" 2>"$scratch/err" &
  decoder=$!
  until grep -q "listening on" "$scratch/err" 2>/dev/null; do sleep 0.05; done
  took=$("$sender" "$scratch/audio.raw" "$port" 48000 "$speed")
  # What is still in the socket's queue is decoded within a moment: wait for the last frame.
  for ((wait = 0; wait < 50; ++wait)); do
    [ "$(wc -l <"$scratch/out")" -ge "${#frames[@]}" ] && break
    sleep 0.1
  done
  # Its user and system time in clock ticks, fields 14 and 15 of its stat (after the name's brackets).
  cpu=$(sed 's/.*) //' "/proc/$decoder/stat" | awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($12 + $13) / hz }')
  kill -TERM "$decoder"
  wait "$decoder" || true
  decoder=
  printf '%-8s %-10s %-10s %-16s %s\n' "${speed}x" "$took s" "$(wc -l <"$scratch/out")/${#frames[@]}" "$cpu s" \
    "$(awk -v a="$seconds" -v c="$cpu" 'BEGIN { printf "%.0fx real time", (c > 0 ? a / c : 0) }')"
done
