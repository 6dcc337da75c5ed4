#!/usr/bin/env bash
# Installs what the build with the given preset (default, asan, tsan, windows, arm64 or fuzz) needs,
# where it is missing, and builds it with warnings as errors, into build/PRESET. The scripts that
# test, fuzz and package a build start with this.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}

case $preset in
windows)
  # wine32 is an i386 package.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  # Wine runs the build's tests; PulseAudio gives Wine's winmm its capture devices
  # (scripts/pulse-sink.sh, started by the suite); ImageMagick reads the pictures of korvale.exe
  # that scripts/spectrum-shot.sh chooses from.
  scripts/install-deps.sh g++-mingw-w64-i686-posix googletest wine wine32:i386 pulseaudio pulseaudio-utils imagemagick
  ;;
arm64)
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
    libmosquitto-dev:arm64 libssl-dev:arm64 libsystemd-dev:arm64 libasound2-plugins:arm64
  ;;
fuzz) scripts/install-deps.sh clang libclang-rt-14-dev ;;
*) scripts/install-deps.sh ;;
esac

cmake --preset "$preset" -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset "$preset"
