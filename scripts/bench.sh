#!/usr/bin/env bash
# Builds the optimised preset and runs every benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
for program in build/default/bench/*_bench; do
  "$program" "$@"
done
