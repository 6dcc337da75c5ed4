#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing, builds, and decodes the bundled
# sample recording with korvale-decode, printing its frames. The day's CSV log is written to
# build/run/. Extra arguments go to korvale-decode (e.g. --json, --keys).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
mkdir -p build/run
build/default/apps/korvale-decode --log-dir build/run "$@" build/default/samples/korvale-sample.flac
