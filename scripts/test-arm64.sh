#!/usr/bin/env bash
# The arm64 build (a Raspberry Pi with the 64-bit Raspberry Pi OS): cross-compiles with Debian's
# cross toolchain against the :arm64 development packages and runs the whole suite under
# qemu-aarch64, the sound servers and MQTT brokers the tests start being the machine's own.
# Called by scripts/test.sh arm64; further arguments go to ctest
# (scripts/test-arm64.sh -R Decode --repeat until-fail:5).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh arm64

# Before the suite: an arm64 program must run under qemu and be one, so that a build that came
# out for the host cannot pass for the arm64 one.
decoder=build/arm64/apps/korvale-decode
file -b "$decoder" | grep -q 'ARM aarch64' || { echo "$decoder is not an arm64 program: $(file -b "$decoder")" >&2; exit 1; }
qemu-aarch64 "$decoder" --version

ctest --preset arm64 -j "$(nproc)" "$@"
scripts/report-skips.sh build/arm64
