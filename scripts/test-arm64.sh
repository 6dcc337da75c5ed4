#!/usr/bin/env bash
# The arm64 build (a Raspberry Pi with the 64-bit Raspberry Pi OS): cross-compiles with Debian's
# cross toolchain against the :arm64 development packages and runs the whole suite under
# qemu-aarch64, the sound servers and MQTT brokers the tests start being the machine's own.
# Called by scripts/test.sh arm64; further arguments go to ctest
# (scripts/test-arm64.sh -R Decode --repeat until-fail:5).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" dpkg --add-architecture arm64
fi
# The libraries of the native build's (scripts/install-deps.sh), for arm64; libasound2-plugins
# gives the arm64 ALSA its pulse plugin, through which the live-capture tests reach the host's
# PulseAudio. qemu-user runs the programs without binfmt_misc: the tests start them through
# launchers (cmake/StartedPrograms.cmake).
scripts/install-deps.sh file crossbuild-essential-arm64 qemu-user qt6-base-dev:arm64 libasound2-dev:arm64 \
  libsndfile1-dev:arm64 libsoxr-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64 \
  libmosquitto-dev:arm64 libsystemd-dev:arm64 libasound2-plugins:arm64

cmake --preset arm64 -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset arm64

# Before the suite: an arm64 program must run under qemu and be one, so that a build that came
# out for the host cannot pass for the arm64 one.
decoder=build/arm64/apps/korvale-decode
file -b "$decoder" | grep -q 'ARM aarch64' || { echo "$decoder is not an arm64 program: $(file -b "$decoder")" >&2; exit 1; }
qemu-aarch64 "$decoder" --version

ctest --preset arm64 -j "$(nproc)" "$@"
scripts/report-skips.sh build/arm64
