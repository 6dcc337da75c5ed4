#!/usr/bin/env bash
# Sets up what is missing, builds with the given preset (default, asan, tsan, windows or arm64:
# scripts/build.sh) and runs the tests. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
[ "$preset" = windows ] && exec scripts/test-windows.sh
[ "$preset" = arm64 ] && exec scripts/test-arm64.sh

scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
scripts/report-skips.sh "build/$preset"
