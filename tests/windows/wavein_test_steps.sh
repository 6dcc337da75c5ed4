# The steps that the live wave-input tests share (sourced by wavein_pulse_test.sh and
# wavein_lost_pulse_test.sh): `scratch` is the test's folder, with korvale-decode.exe's output
# in out and err and its log in logs/, and `decoder` the running korvale-decode.exe's process.

# Says why the test failed, with what korvale-decode.exe printed and logged, and ends it.
fail() {
  echo "FAILED: $*" >&2
  for file in "$scratch"/out "$scratch"/err "$scratch"/logs/*.csv; do
    [ -f "$file" ] && { echo "--- $file" >&2; cat "$file" >&2; }
  done
  exit 1
}

# Waits until the log holds `count` records of this kind; fails after `limit` seconds.
wait_for_records() {
  local kind=$1 count=$2 limit=$3
  for _ in $(seq $((limit * 10))); do
    if [ "$(cat "$scratch"/logs/*.csv 2>/dev/null | grep -c ",UTC,$kind")" -ge "$count" ]; then return 0; fi
    kill -0 "$decoder" 2>/dev/null || fail "korvale-decode.exe ended before its $kind record number $count"
    sleep 0.1
  done
  fail "no $kind record number $count within $limit s"
}
