#!/usr/bin/env bash
# The soak run: HOURS (default 24) of generated telemetry streamed through "korvale-decode -",
# never stored. Checks that every frame sent is printed and logged as a Data record, with the
# same text, on the stream's own timeline, and that the decoder's memory stays flat: its peak
# RSS at the end within 1 % of the reading taken after the first minutes of audio. Prints its
# figures; exits 1 on any mismatch.
#   bench/soak.sh [HOURS [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."
hours=${1:-24}
seed=${2:-1}
[[ $hours =~ ^[1-9][0-9]*$ && $seed =~ ^[0-9]+$ ]] || { echo "usage: bench/soak.sh [HOURS [SEED]]" >&2; exit 2; }
early_frames=42      # decoded before the first memory reading: about 5 min of audio
growth_limit_pct=1
drain_deadline_s=30  # after the last sample is sent, for the decoder to finish the stream

cmake --preset default >/dev/null
cmake --build --preset default --target korvale-decode soak_telemetry >/dev/null
generator=build/default/bench/soak_telemetry
decoder=build/default/apps/korvale-decode

scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvale-soak.XXXXXX")
decoder_pid=
finish() {
  local status=$?
  [ -z "$decoder_pid" ] || kill "$decoder_pid" 2>/dev/null || true
  if [ "$status" -eq 0 ]; then rm -rf "$scratch"; else echo "Scratch files kept in $scratch" >&2; fi
}
trap finish EXIT
mkdir "$scratch/log" "$scratch/registry"
mkfifo "$scratch/audio"

# VmRSS and VmHWM of a process, in kB.
memory() { awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } END { print rss, hwm }' "/proc/$1/status"; }
# User plus system CPU time of a process, in seconds.
cpu_seconds() {
  local fields
  fields=$(sed 's/.*) //' "/proc/$1/stat")
  awk -v tck="$(getconf CLK_TCK)" '{ printf "%.2f", ($12 + $13) / tck }' <<<"$fields"
}
frames_printed() { wc -l <"$scratch/frames.out"; }
now() { date +%s.%N; }

# Standard input stays open on fd 3 after the generator ends, so that the decoder is still
# there to be measured once it has decoded the last frame.
KORVALE_REGISTRY="$scratch/registry" "$decoder" --log-dir "$scratch/log" - \
  <"$scratch/audio" >"$scratch/frames.out" 2>"$scratch/decode.err" &
decoder_pid=$!
exec 3>"$scratch/audio"
start=$(now)
TIMEFORMAT='%U %S'
{ time "$generator" $((hours * 3600)) "$seed" "$scratch/frames.sent" >&3 2>"$scratch/generate.err"; } \
  2>"$scratch/generate.time" &
generator_pid=$!

until [ "$(frames_printed)" -ge "$early_frames" ] || ! kill -0 "$decoder_pid" 2>/dev/null \
  || ! kill -0 "$generator_pid" 2>/dev/null; do
  sleep 0.01
done
read -r early_rss early_hwm < <(memory "$decoder_pid")
early_at=$(frames_printed)

if ! wait "$generator_pid"; then
  echo "MISMATCH: the generator failed: $(cat "$scratch/generate.err")"
  exit 1
fi
sent_end=$(now)
read -r _ sent _ _ frame_samples _ _ rate _ <"$scratch/generate.err"
until [ "$(frames_printed)" -ge "$sent" ] || ! kill -0 "$decoder_pid" 2>/dev/null \
  || awk -v a="$(now)" -v b="$sent_end" -v d="$drain_deadline_s" 'BEGIN { exit !(a - b > d) }'; do
  sleep 0.01
done
if ! kill -0 "$decoder_pid" 2>/dev/null; then
  echo "MISMATCH: korvale-decode ended before its input did: $(cat "$scratch/decode.err")"
  exit 1
fi
read -r end_rss end_hwm < <(memory "$decoder_pid")
decoder_cpu=$(cpu_seconds "$decoder_pid")
wall=$(awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.1f", a - b }')
exec 3>&-
decoded_ok=1
wait "$decoder_pid" || decoded_ok=0
decoder_pid=

failures=0
fail() { echo "MISMATCH: $*"; failures=$((failures + 1)); }
[ "$decoded_ok" -eq 1 ] || fail "korvale-decode failed: $(cat "$scratch/decode.err")"

shopt -s nullglob
logs=("$scratch"/log/KORVALE*.csv)
[ ${#logs[@]} -eq 1 ] || fail "${#logs[@]} log files instead of one"
log=${logs[0]:-/dev/null}
awk '{ print $2 }' "$scratch/frames.out" >"$scratch/frames.printed"
{ grep -a ',UTC,Data ' "$log" || true; } | cut -d, -f5 >"$scratch/frames.logged"
printed=$(wc -l <"$scratch/frames.printed")
logged=$(wc -l <"$scratch/frames.logged")
{ [ "$printed" -eq "$sent" ] && [ "$logged" -eq "$sent" ]; } \
  || fail "$sent frames sent, $printed printed, $logged Data records"
cmp -s "$scratch/frames.sent" "$scratch/frames.printed" || fail "printed frames differ from those sent"
cmp -s "$scratch/frames.sent" "$scratch/frames.logged" || fail "logged frames differ from those sent"

# The records' stamps follow the stream: first to last Data record spans the frames between.
stamp() { date -u -d "$(grep -a ',UTC,Data ' "$log" | "$1" -n 1 | cut -d, -f2)" +%s.%3N; }
stamps="not checked"
if [ "$logged" -eq "$sent" ]; then
  first_stamp=$(stamp head)
  last_stamp=$(stamp tail)
  span_error=$(awk -v f="$first_stamp" -v l="$last_stamp" -v n="$sent" -v s="$frame_samples" -v r="$rate" \
    'BEGIN { e = (l - f) - (n - 1) * s / r; printf "%.3f", e < 0 ? -e : e }')
  awk -v e="$span_error" 'BEGIN { exit !(e <= 0.05) }' \
    || fail "Data stamps span ${span_error} s more or less than the stream between them"
  stamps="$(date -u -d "@$first_stamp" '+%F %T') to $(date -u -d "@$last_stamp" '+%F %T') UTC"
fi

growth=$(awk -v a="$early_hwm" -v b="$end_hwm" 'BEGIN { printf "%.2f", (b - a) * 100 / a }')
awk -v g="$growth" -v limit="$growth_limit_pct" 'BEGIN { exit !(g <= limit) }' \
  || fail "peak RSS grew ${growth} % (limit ${growth_limit_pct} %)"

audio=$(awk -v n="$sent" -v s="$frame_samples" -v r="$rate" 'BEGIN { printf "%.1f", n * s / r }')
read -r generator_user generator_system <"$scratch/generate.time"
awk -v audio="$audio" -v wall="$wall" -v cpu="$decoder_cpu" -v gu="$generator_user" -v gs="$generator_system" \
  -v early_at="$early_at" -v fs="$frame_samples" -v r="$rate" 'BEGIN {
  printf "audio           %.2f h at %d Hz\n", audio / 3600, r
  printf "wall time       %.1f s (%.0f x real time)\n", wall, audio / wall
  printf "decoder CPU     %.1f s (%.0f x real time)\n", cpu, audio / cpu
  printf "generator CPU   %.1f s\n", gu + gs
  printf "early reading   after %d frames (%.1f min of audio)\n", early_at, early_at * fs / r / 60
}'
echo "frames          $sent sent, $printed printed, $logged Data records in $(basename "$log")"
echo "Data stamps     $stamps"
echo "RSS             early ${early_rss} kB (peak ${early_hwm} kB), end ${end_rss} kB (peak ${end_hwm} kB): peak ${growth} %"
if [ "$failures" -ne 0 ]; then
  echo "soak FAILED: $failures mismatch(es)"
  exit 1
fi
echo "soak passed"
