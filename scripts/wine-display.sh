# shellcheck shell=bash
# Sourced by the scripts that show the Windows programs' windows: an X display for Wine and a
# prefix made for windows without a window manager.

# Starts an Xvfb on a display number it picks itself and exports DISPLAY; stop_wine_display
# ends it and the prefix's wineserver. Call it before Wine's desktop process starts, which
# takes the display of its time.
start_wine_display() {
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 </dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.1
  done
  local display
  display=$(cat "$display_file")
  if [ -z "$display" ] || ! [ -S "/tmp/.X11-unix/X$display" ]; then
    echo "Xvfb gave no display" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

stop_wine_display() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
  rm -f "${display_file:-}"
}

# Boots $WINEPREFIX with its streams away from the caller's (a wineserver's helpers would hold
# them open for ever) and sets it up for windows on a bare X server.
boot_wine_prefix() {
  wineboot -i </dev/null >/dev/null 2>&1
  # With no window manager to answer, Wine would wait up to 2 s for one at every window it
  # shows or hides: the windows are left unmanaged.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  # A program that crashes ends with its error, without a crash dialog that waits for a click.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
}
