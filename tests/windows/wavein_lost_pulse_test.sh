#!/usr/bin/env bash
# korvale-decode.exe surviving its sound server under Wine: it captures wavein:0 through winmm
# from a PulseAudio server of this test's own (scripts/pulse-sink.sh in a scratch directory, so
# the suite's server is left alone). A frame played with pacat is logged; the server is killed
# with SIGKILL, and the device, whose buffers stop coming back, must be taken as lost: Stop is
# logged and stderr says it will be opened again. Once the server is started again the device
# must be reopened (Start logged) and a second frame played logged too; Ctrl+C then ends the
# run with its Stop and Close.
#
# Usage: wavein_lost_pulse_test.sh KORVALE-TONE.EXE KORVALE-DECODE.EXE
set -euo pipefail
tone=$1
decode=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
wine_run="$root/scripts/wine-run"
pulse_sink="$root/scripts/pulse-sink.sh"
scratch=$(mktemp -d)
decoder=
finish() {
  if [ -n "$decoder" ]; then kill "$decoder" 2>/dev/null || true; fi
  "$pulse_sink" stop "$scratch/pulse" >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap finish EXIT

# shellcheck source=tests/windows/wavein_test_steps.sh
. "$(dirname "$0")/wavein_test_steps.sh"

# Waits until stderr has a line matching `pattern` (grep's); fails with `what` after `limit` seconds.
wait_for_told() {
  local pattern=$1 what=$2 limit=$3
  for _ in $(seq $((limit * 10))); do
    if grep -q "$pattern" "$scratch/err"; then return 0; fi
    kill -0 "$decoder" 2>/dev/null || fail "korvale-decode.exe ended before it said: $what"
    sleep 0.1
  done
  fail "$what"
}

"$pulse_sink" start "$scratch/pulse" >/dev/null || fail "the PulseAudio server did not start"
export PULSE_SERVER="unix:$scratch/pulse/native"
"$wine_run" reg delete 'HKLM\Software\Brellmoor\KORVALE' /f >/dev/null 2>&1 || true # the default table
# 3 s of silence before the frame (tests/support/pulse_server.h says why).
"$wine_run" "$tone" --gap 3000 --snr 30 "$scratch/frames.raw" 0A2D96 || fail "korvale-tone.exe wrote no recording"
mkdir "$scratch/logs"
"$wine_run" "$decode" --log-dir "$scratch/logs" wavein:0 >"$scratch/out" 2>"$scratch/err" </dev/null &
decoder=$!
wait_for_records Start 1 60
pacat --raw --format=s16le --rate=11025 --channels=1 "$scratch/frames.raw" || fail "pacat could not play"
wait_for_records Data 1 30

kill -KILL "$(cat "$scratch/pulse/pid")"
wait_for_records Stop 1 30
wait_for_told "^korvale-decode: Wave-input device 0 (.*; opening it again in 1 s"$'\r'"\?\$" "the loss was not told on stderr" 10
"$pulse_sink" start "$scratch/pulse" >/dev/null || fail "the PulseAudio server did not start again"
wait_for_records Start 2 90
wait_for_told "is capturing again" "the reopening was not told on stderr" 10
pacat --raw --format=s16le --rate=11025 --channels=1 "$scratch/frames.raw" || fail "pacat could not play again"
wait_for_records Data 2 30

kill -INT "$decoder"
status=0
wait "$decoder" || status=$?
decoder=
[ "$status" -eq 0 ] || fail "korvale-decode.exe ended with $status after Ctrl+C"
kinds=$(sed -E 's/^[^,]*,[^,]*,UTC,([A-Za-z]+).*/\1/' "$scratch"/logs/*.csv | tr '\n' ' ')
[ "$kinds" = "Open Start Data Stop Start Data Stop Close " ] || fail "the records are $kinds"
[ "$(grep -c " 0A2D96 PA Temp=23.04 " "$scratch/out")" -eq 2 ] || fail "both frames were not printed"
echo "the device was lost with its server, opened again when it came back, and both frames logged"
