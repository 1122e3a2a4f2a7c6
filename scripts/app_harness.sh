# Sourced by the scripts that use the application under Xvfb as a person would (app_screenshots.sh,
# app_walkthrough_*.sh, app_orca_*.sh): builds it as run.sh builds it, prepares a private home,
# keyring and display, and gives the steps their tools. A script defines `scenario` and ends with `run_scenario`.
#   BUILD (default build-shots), OUT (screenshots), POS_SHOTS_PORT (default: one port per checkout),
#   POS_SHOTS_KEYRING (gnome, the default: an unlocked gnome-keyring; none: a session bus on which
#   nothing answers for the Secret Service, nor is anything started on demand)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
. scripts/env.sh

BUILD=${BUILD:-build-shots}
OUT=$(realpath -m "${OUT:-$BUILD/shots}")
# The port is built into the application: one per checkout, so that checkouts side by side never
# reach each other's backend.
PORT=${POS_SHOTS_PORT:-$((8700 + $(printf %s "$PWD" | cksum | cut -d' ' -f1) % 200))}
scripts/configure_run.sh "$BUILD" "$PORT"
cmake --build "$BUILD" -j"${POS_JOBS:-$(nproc)}" --target sorvanta_desktop pos_backend pos_store_token pos_grab_screen \
  pos_read_window >/dev/null
mkdir -p "$OUT"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_DATA_HOME=$TMP/data XDG_RUNTIME_DIR=$TMP/run XDG_CONFIG_HOME=$TMP/config HOME=$TMP/home
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/sorvanta" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
KEYRING=${POS_SHOTS_KEYRING:-gnome}
case $KEYRING in gnome | none) ;; *) echo "POS_SHOTS_KEYRING: gnome or none" >&2; exit 2 ;; esac
export BUILD PORT OUT TMP KEYRING KEY=$PWD/tests/support/fixtures/updater_test_key.seed SHOP_DB=$TMP/shop.sqlite

# Inside the session: the keyring, the display and the tools of the steps.
session_begin() {
  if [ "$KEYRING" = gnome ]; then
    printf %s "shots-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets >/dev/null 2>&1; do sleep 0.05; done
  elif dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetNameOwner string:org.freedesktop.secrets >/dev/null 2>&1; then
    echo "a Secret Service answers on the session bus" >&2
    return 1
  fi
  DISPLAY_NUMBER=97
  while [ -e /tmp/.X11-unix/X$DISPLAY_NUMBER ] || [ -e /tmp/.X$DISPLAY_NUMBER-lock ]; do
    DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
  done
  Xvfb :$DISPLAY_NUMBER -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  export DISPLAY=:$DISPLAY_NUMBER
  until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done
  BACKEND=
  APP=
  trap stop_all EXIT
}
stop_all() { # the application may have ended itself (the update starts the installer)
  [ -z "$APP" ] || kill "$APP" 2>/dev/null || true
  [ -z "$BACKEND" ] || kill "$BACKEND" 2>/dev/null || true
  # Waited for, so that the next session does not find this display still going.
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
}
backend() { # (re)starts the stand-in backend with the given options, on the same data
  if [ -n "$BACKEND" ]; then kill "$BACKEND" 2>/dev/null || true; wait "$BACKEND" 2>/dev/null || true; fi
  if (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; then
    echo "port $PORT is taken by another program: set POS_SHOTS_PORT" >&2
    return 1
  fi
  "$BUILD/backend/pos_backend" --port "$PORT" --data "$SHOP_DB" --signing-key "$KEY" "$@" >/dev/null &
  BACKEND=$!
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null && break; sleep 0.1; done
}
prefs() { # theme: true for dark
  printf '[General]\nshowcased=false\ntheme=%s\n' "$1" > "$XDG_CONFIG_HOME/sorvanta/sorvanta_desktop.conf"
}
start_app() {
  if [ -n "$APP" ]; then kill "$APP" 2>/dev/null || true; wait "$APP" 2>/dev/null || true; fi
  "$BUILD/sorvanta_desktop" >"$TMP/app.log" 2>&1 &
  APP=$!
  for _ in $(seq 100); do
    WIN=$(xdotool search --name '^sorvanta_desktop' 2>/dev/null | head -1) && [ -n "$WIN" ] && break
    sleep 0.1
  done
  eval "$(xdotool getwindowgeometry --shell "$WIN")" # X, Y: the window's top left on the screen
  sleep 1.5
}
shoot() { # name: the window, with any dialog over it
  "$BUILD/tools/pos_grab_screen" "$OUT/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
  echo "$OUT/$1.png"
}
# Clicks and typing at points of the 1280 x 760 window, from its top left corner.
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-0.3}"; }
type_at() { click "$1" "$2" 0.2; xdotool type --delay 15 "$3"; }
scroll_down() { xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 8 --delay 30 5; sleep 0.4; }
# What the application shows, as a screen reader reads it, as JSON (see tools/read_window.cpp); before
# the application is started, what the session's applications show.
read_window() { "$BUILD/tools/pos_read_window" ${APP:+"$APP"} > "$1"; }

# Sign-in page: e-mail, password, submit, links.
sign_in() { # email password
  type_at 297 376 "$1"
  type_at 297 448 "$2"
  click 297 572
}
to_sign_up() { click 241 629 1; }
to_forgot() { click 132 508 1; }
forgot_back() { click 297 601 1; }
# Title bar and settings.
theme_switch() { click 1011 31 0.8; }
shoot_light() { theme_switch; shoot "$1"; theme_switch; }
open_settings() { click 31 31 1; }
sign_out() { click 1140 674 0.8; click 514 428 2; } # the sidebar's button, then "خروج" in its dialog

# Beside Orca (app_orca_*.sh): a step marked by its time, as Orca's debug file stamps its lines;
# orca_spoken PID LOG ends Orca (it handles the signal at its next event, which a key gives it, and
# writes the rest of its debug file as it ends) and prints what it spoke after each step.
mark() { printf '%s\t%s\n' "$(date +%H:%M:%S.%6N)" "$1" >>"$TMP/marks"; }
orca_spoken() {
  mark end
  kill "$1" 2>/dev/null || true
  xdotool key shift
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.2; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  /usr/bin/python3 - "$2" "$TMP/marks" <<'EOF'
import sys
spoken = [l.split(' - SPEECH OUTPUT:', 1) for l in open(sys.argv[1], encoding='utf-8', errors='replace')
          if ' - SPEECH OUTPUT:' in l]
marks = [l.split('\t', 1) for l in open(sys.argv[2], encoding='utf-8').read().splitlines()]
for (start, what), (end, _) in zip(marks, marks[1:]):
    print(start, what)
    for at, text in spoken:
        if start <= at < end:
            print('   ', at, text.strip())
EOF
}

run_scenario() {
  export -f session_begin stop_all backend prefs start_app shoot click type_at scroll_down read_window sign_in \
    to_sign_up to_forgot forgot_back theme_switch shoot_light open_settings sign_out mark orca_spoken scenario
  local bus=()
  if [ "$KEYRING" = none ]; then
    # The standard session bus without its service folders: nothing is started on demand.
    cat > "$TMP/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=$TMP</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
    bus=(--config-file="$TMP/session-bus.conf")
  fi
  dbus-run-session "${bus[@]}" -- bash -eu -c 'session_begin; scenario'
}
