#!/usr/bin/env bash
# Prints each test that the last ctest run in BUILD_DIR skipped, with the reason it gave, so
# that a skip is never silent in a run's summary. Under CI a skip of a component that .ci/run
# installs fails its test instead (tests/support/required_component.h).
set -euo pipefail
log=${1:?usage: report-skips.sh BUILD_DIR}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '/^\[ RUN      \] / { test = $4 }
     reason_next { sub(/\r$/, ""); printf "skipped: %s: %s\n", test, $0; reason_next = 0 }
     /: Skipped\r?$/ { reason_next = 1 }' "$log" | sort -u
