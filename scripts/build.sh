#!/usr/bin/env bash
# Installs what the build with the given preset (default, asan, tsan, windows or fuzz) needs,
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
fuzz) scripts/install-deps.sh clang libclang-rt-14-dev ;;
*) scripts/install-deps.sh ;;
esac

cmake --preset "$preset" -DKORVALE_WERROR=ON >/dev/null
cmake --build --preset "$preset"
