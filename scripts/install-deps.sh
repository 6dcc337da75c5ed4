#!/usr/bin/env bash
# Installs the Debian 12 packages KORVALE builds, tests and runs with, where they are missing,
# and any further packages named as arguments (for a step that alone needs them).
set -euo pipefail

# pulseaudio, pulseaudio-utils and libasound2-plugins: the live-capture tests run a sound server
# of their own behind ALSA's pulse plugin, as a desktop does. mosquitto, mosquitto-clients and
# openssl: the MQTT tests run brokers of their own, with certificates made at test time.
# groff-base: the man page tests render each page with groff. libsystemd-dev: korvale-decode
# tells systemd when it is ready and alive; systemd: the unit's test runs systemd-analyze verify.
# libssl-dev: the MQTT client sets OpenSSL up (libmosquitto's TLS) before libmosquitto does.
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-l10n-tools libasound2-dev
          libsndfile1-dev libsoxr-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
          fonts-wqy-microhei locales pulseaudio pulseaudio-utils libasound2-plugins
          libmosquitto-dev libssl-dev mosquitto mosquitto-clients openssl groff-base libsystemd-dev systemd "$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (.ci/run builds while it tests) is waited for.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${wait_for_lock[@]}" update -qq
"${sudo[@]}" apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
