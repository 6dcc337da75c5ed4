#!/usr/bin/env bash
# korvale-decode.exe capturing live through winmm under Wine: a telemetry recording written by
# korvale-tone.exe is played with pacat into the PulseAudio null sink, whose monitor is the
# default source Wine records from. The frame must be printed and reach the CSV log, and a
# Ctrl+C (SIGINT) must end the run with its Stop and Close records.
#
# Usage: wavein_pulse_test.sh KORVALE-TONE.EXE KORVALE-DECODE.EXE, with PULSE_SERVER naming the
# server of scripts/pulse-sink.sh (the suite's fixture sets both).
set -euo pipefail
tone=$1
decode=$2
wine_run="$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-run"
scratch=$(mktemp -d)
decoder=
finish() {
  if [ -n "$decoder" ]; then kill "$decoder" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap finish EXIT

# shellcheck source=tests/windows/wavein_test_steps.sh
. "$(dirname "$0")/wavein_test_steps.sh"

"$wine_run" reg delete 'HKLM\Software\Brellmoor\KORVALE' /f >/dev/null 2>&1 || true # the default table
# 3 s of silence before the frame: a server that has fallen behind may take pacat's first 2 s
# into the monitor in one burst, more than a capture's buffer holds (tests/support/pulse_server.h).
"$wine_run" "$tone" --gap 3000 --snr 30 "$scratch/frames.raw" 0A2D96 || fail "korvale-tone.exe wrote no recording"
mkdir "$scratch/logs"
"$wine_run" "$decode" --log-dir "$scratch/logs" wavein:0 >"$scratch/out" 2>"$scratch/err" </dev/null &
decoder=$!
wait_for_records Start 1 60
pacat --raw --format=s16le --rate=11025 --channels=1 "$scratch/frames.raw" || fail "pacat could not play"
wait_for_records Data 1 30
kill -INT "$decoder"
status=0
wait "$decoder" || status=$?
decoder=
[ "$status" -eq 0 ] || fail "korvale-decode.exe ended with $status after Ctrl+C"

records=$(cat "$scratch"/logs/*.csv)
kinds=$(sed -E 's/^[^,]*,[^,]*,UTC,([A-Za-z]+).*/\1/' <<<"$records" | tr '\n' ' ')
[ "$kinds" = "Open Start Data Stop Close " ] || fail "the records are $kinds"
grep -q ",UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0"$'\r'"\$" <<<"$records" \
  || fail "the Data record is not the frame that was played"
grep -q " 0A2D96 PA Temp=23.04 " "$scratch/out" || fail "the frame was not printed"
echo "the frame played into the sink came through waveIn into the log"
