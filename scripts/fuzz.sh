#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under ASan + UBSan and runs each from its seed
# corpus (made in the build) for a bounded time: SECONDS each, 15 by default. Any crash, leak,
# timeout, excessive allocation or failed check fails the run; the input that caused it is
# left in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}

scripts/install-deps.sh clang libclang-rt-14-dev
cmake --preset fuzz -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset fuzz

build=build/fuzz
mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
passed=0
failed=0
for target in recording raw_stream parameter_table options daily_log; do
  corpus=$build/corpus/$target # what this run adds to the seeds; kept for the next run
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  echo "== fuzzing $target for ${seconds} s" >&2
  if "$build/fuzz/${target}_fuzzer" "${options[@]}" "$corpus" "$build/fuzz/seeds/$target" 2>"$build/$target.log"; then
    passed=$((passed + 1))
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$target.log" >&2 || true
  else
    failed=$((failed + 1))
    tail -n 60 "$build/$target.log" >&2
    echo "== $target FAILED (whole log: $build/$target.log)" >&2
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
