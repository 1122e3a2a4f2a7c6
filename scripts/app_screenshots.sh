#!/usr/bin/env bash
# Runs the application under Xvfb against the stand-in backend (demo shop) and saves screenshots of
# the sign-in page, the splash screen, the dashboard in both themes and the configuration dialogs.
# Usage: scripts/app_screenshots.sh [OUT_DIR]   (default docs/screenshots/app)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
. scripts/env.sh

OUT=$(realpath -m "${1:-docs/screenshots/app}")
BUILD=build-shots
PORT=${POS_SHOTS_PORT:-8799}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_BUILD_TESTS=OFF \
  -DPOS_BACKEND_URL="http://127.0.0.1:$PORT" -DPOS_CURRENCY_URL="http://127.0.0.1:$PORT" \
  -DPOS_FONT_FILE="$PWD/.deps/fonts/Cairo_700Bold.ttf" >/dev/null
cmake --build "$BUILD" --target sorvanta_desktop pos_backend pos_store_token pos_grab_screen >/dev/null
mkdir -p "$OUT"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_DATA_HOME=$TMP/data XDG_RUNTIME_DIR=$TMP/run XDG_CONFIG_HOME=$TMP/config HOME=$TMP/home
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/sorvanta" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export BUILD PORT OUT TMP

dbus-run-session -- bash -eu <<'INNER'
printf %s "shots-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets >/dev/null 2>&1; do sleep 0.05; done

Xvfb :97 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:97
sleep 1

BACKEND=
backend() { # (re)starts the stand-in backend with the given options
  [ -n "$BACKEND" ] && kill "$BACKEND" 2>/dev/null && wait "$BACKEND" 2>/dev/null || true
  "$BUILD/backend/pos_backend" --port "$PORT" --data "$TMP/shop.sqlite" "$@" >/dev/null &
  BACKEND=$!
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null && break; sleep 0.1; done
}
prefs() { # theme: true for dark
  printf '[General]\nshowcased=false\ntheme=%s\n' "$1" > "$XDG_CONFIG_HOME/sorvanta/sorvanta_desktop.conf"
}
shoot() { # name seconds: starts the application and takes a picture after the given time
  "$BUILD/sorvanta_desktop" >/dev/null 2>&1 &
  local app=$!
  sleep "$2"
  "$BUILD/tools/pos_grab_screen" "$OUT/$1.png"
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
  echo "$OUT/$1.png"
}

backend --seed-demo
prefs true
shoot sign-in-dark 3
echo demo-shop-2025 | "$BUILD/tools/pos_store_token" owner@demo.shop
shoot splash-dark 1.8
shoot dashboard-dark 7
prefs false
shoot dashboard-light 7
backend --maintenance
shoot maintenance-light 8
backend --latest-version 9.0.0 --new-feature "تقارير أسرع" --new-feature "طباعة الإيصالات بشعار المتجر"
prefs true
shoot update-dark 8
kill "$BACKEND" "$XVFB" 2>/dev/null || true
INNER
