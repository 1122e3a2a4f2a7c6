#!/bin/sh
# Runs a test program in a desktop session of its own, as a screen reader's user has one: a session
# bus with at-spi2-core's accessibility bus started on it, an unlocked gnome-keyring and an Xvfb
# display on a number no other server holds.
#   bus_session.sh PROGRAM [ARGUMENT...]
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -m 700 "$dir/run"
mkdir "$dir/data" "$dir/config" "$dir/cache"
export XDG_RUNTIME_DIR="$dir/run" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache"
unset DISPLAY WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS
mkfifo "$dir/display"
dbus-run-session -- sh -eu -c '
  printf %s "bus-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # Each part is waited for 10 s at most.
  tries=0
  until K=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null); do
    tries=$((tries + 1))
    [ "$tries" -lt 200 ] || { echo "bus_session.sh: gnome-keyring did not come up on the session bus" >&2; exit 1; }
    sleep 0.05
  done
  # The accessibility bus is up before the application starts, as in a desktop session.
  dbus-send --session --print-reply --reply-timeout=10000 --dest=org.a11y.Bus /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null || { echo "bus_session.sh: no accessibility bus on the session" >&2; exit 1; }
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$1" >/dev/null 2>&1 &
  X=$!
  # Xvfb writes its number once it serves; the pipe ends empty when it cannot start.
  number=
  read -r number <"$1" || true
  [ -n "$number" ] || { echo "bus_session.sh: Xvfb did not start" >&2; kill "${K##* }" 2>/dev/null || true; exit 1; }
  shift
  rc=0
  DISPLAY=:$number "$@" || rc=$?
  kill "${K##* }" "$X" 2>/dev/null || true
  wait "$X" 2>/dev/null || true
  exit $rc' sh "$dir/display" "$@" </dev/null
