#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under ASan + UBSan and runs each from its seed
# corpus (made in the build) for a bounded time: SECONDS each, 15 by default, as many at a time
# as there are cores. Any crash, leak, timeout, excessive allocation or failed check fails the
# run; the input that caused it is left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}

scripts/build.sh fuzz

build=build/fuzz
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Runs one target; its report goes to build/fuzz/TARGET.log, its verdict to TARGET.status.
fuzz_target() {
  local target=$1
  local corpus=$build/corpus/$target # what this run adds to the seeds; kept for the next run
  mkdir -p "$corpus"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1
                 -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  if "$build/fuzz/${target}_fuzzer" "${options[@]}" "$corpus" "$build/fuzz/seeds/$target" 2>"$build/$target.log"; then
    echo passed >"$build/$target.status"
  else
    echo failed >"$build/$target.status"
  fi
}

# As many targets at a time as there are cores, each for its whole time.
targets=(recording raw_stream parameter_table options daily_log)
rm -f "$build"/*.status # no verdict of an earlier run counts
running=0
for target in "${targets[@]}"; do
  echo "== fuzzing $target for ${seconds} s" >&2
  fuzz_target "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

passed=0
failed=0
for target in "${targets[@]}"; do
  if [ "$(cat "$build/$target.status" 2>/dev/null)" = passed ]; then
    passed=$((passed + 1))
    echo "== $target" >&2
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" >&2 || true
  else
    failed=$((failed + 1))
    tail -n 60 "$build/$target.log" >&2
    echo "== $target FAILED (whole log: $build/$target.log)" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
