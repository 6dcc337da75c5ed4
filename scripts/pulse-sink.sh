#!/usr/bin/env bash
# A private PulseAudio server for tests that need a sound card where there is none: one null
# sink, whose monitor is the default source, so that what is played into the sink (pacat) can
# be captured again (ALSA's pulse plugin, Wine's winmm through winepulse). Everything it keeps
# is in DIR, its socket is DIR/native, its log DIR/server.log, and it runs as root too. The
# Windows build's suite starts it as a ctest fixture, the Linux tests through
# tests/support/pulse_server.h.
#
#   scripts/pulse-sink.sh start DIR   start the server and wait until it answers
#   scripts/pulse-sink.sh stop DIR    end it
#   PULSE_SERVER=unix:DIR/native      how clients reach it
set -euo pipefail
if [ $# -ne 2 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
action=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
export PULSE_SERVER="unix:$dir/native"
# The server's own files go to DIR, not to the user's home, and no desktop's bus is asked.
export HOME="$dir" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime" \
  PULSE_STATE_PATH="$dir/state" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"

stop() {
  [ -f "$dir/pid" ] || return 0
  local pid
  pid=$(cat "$dir/pid")
  rm -f "$dir/pid"
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  echo "$0: the PulseAudio server $pid did not end" >&2
  return 1
}

if [ "$action" = stop ]; then
  stop
  exit
fi

if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "$0: needs pulseaudio and pulseaudio-utils (scripts/install-deps.sh pulseaudio pulseaudio-utils)" >&2
  exit 1
fi
stop # a server left from an earlier run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$PULSE_STATE_PATH"
chmod 700 "$XDG_RUNTIME_DIR"
rm -f "$dir/native"
cat >"$dir/server.pa" <<EOF
load-module module-null-sink sink_name=korvale_test sink_properties=device.description=KORVALE
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
set-default-sink korvale_test
set-default-source korvale_test.monitor
EOF
# As root it warns that it is meant for --system and runs on. It stays in the foreground (its
# pid is ours to end), never exits for want of clients and asks for no real-time scheduling;
# its streams go to a log of its own, since a test runner waits for whatever holds its pipes.
pulseaudio -n -F "$dir/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
  --high-priority=no --log-target=stderr </dev/null >"$dir/server.log" 2>&1 &
echo $! >"$dir/pid"
for _ in $(seq 300); do # a busy machine may take many seconds
  if pactl info >/dev/null 2>&1; then
    exit 0
  fi
  kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
  sleep 0.1
done
echo "$0: the PulseAudio server did not start; its log:" >&2
cat "$dir/server.log" >&2
stop || true
exit 1
