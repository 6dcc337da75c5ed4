#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing, builds, and starts the desktop
# application with the bundled sample recording offered as an input device (choose it, press
# Start). Without a display it decodes the sample with korvale-decode instead and prints the
# frames. The day's CSV log is written to build/run/. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
mkdir -p build/run
sample=build/default/samples/korvale-sample.flac
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  status=0
  build/default/apps/korvale --log-dir build/run --input "$sample" "$@" || status=$?
  [ "$status" -eq 1 ] && exit 0 # the window's normal end
  exit "$status"
fi
echo "No display: decoding the sample with korvale-decode." >&2
exec build/default/apps/korvale-decode --log-dir build/run "$@" "$sample"
