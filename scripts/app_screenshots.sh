#!/usr/bin/env bash
# Runs the application, built as run.sh builds it, under Xvfb against the stand-in backend and uses
# it as a person would, with xdotool: signs a new owner up, signs out and in again, signs in to the
# demo shop, sells at the till with a printed receipt (the print dialog writes it to a PDF file),
# then opens the maintenance and the update dialogs. Screenshots of the window at every step, in both
# themes, go to OUT_DIR with the receipt as PDF and PNG; small copies of a few of them are the
# README's pictures in docs/screenshots (rerun the script rather than editing them).
# Usage: scripts/app_screenshots.sh [OUT_DIR]   (default build-shots/shots)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
. scripts/env.sh

BUILD=build-shots
OUT=$(realpath -m "${1:-$BUILD/shots}")
PORT=${POS_SHOTS_PORT:-8799}
scripts/configure_run.sh "$BUILD" "$PORT"
cmake --build "$BUILD" -j"$(nproc)" --target sorvanta_desktop pos_backend pos_store_token pos_grab_screen >/dev/null
mkdir -p "$OUT"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_DATA_HOME=$TMP/data XDG_RUNTIME_DIR=$TMP/run XDG_CONFIG_HOME=$TMP/config HOME=$TMP/home
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/sorvanta" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
export BUILD PORT OUT TMP KEY=$PWD/tests/support/fixtures/updater_test_key.seed

dbus-run-session -- bash -eu <<'INNER'
printf %s "shots-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets >/dev/null 2>&1; do sleep 0.05; done

DISPLAY_NUMBER=97
while [ -e /tmp/.X11-unix/X$DISPLAY_NUMBER ]; do DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1)); done
Xvfb :$DISPLAY_NUMBER -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
export DISPLAY=:$DISPLAY_NUMBER
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done

BACKEND=
APP=
stop_all() { # the application may have ended itself (the update starts the installer)
  [ -z "$APP" ] || kill "$APP" 2>/dev/null || true
  [ -z "$BACKEND" ] || kill "$BACKEND" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
}
trap stop_all EXIT

backend() { # (re)starts the stand-in backend with the given options, on the same data
  if [ -n "$BACKEND" ]; then kill "$BACKEND" 2>/dev/null || true; wait "$BACKEND" 2>/dev/null || true; fi
  "$BUILD/backend/pos_backend" --port "$PORT" --data "$TMP/shop.sqlite" --signing-key "$KEY" "$@" >/dev/null &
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
open_settings() { click 31 31 1; }
sign_out() { click 640 298 2; }

backend --seed-demo

# Dark theme: a new owner signs up, reaches the splash screen and the dashboard of his empty shop.
prefs true
start_app
shoot sign-in-dark
to_sign_up
type_at 413 313 "Test Owner"
type_at 181 313 "Test Shop"
type_at 413 383 "new.owner@test.shop"
type_at 181 383 "0100000000"
type_at 297 453 "Cairo, Nile St. 5"
type_at 413 523 "S3cret-pass!"
type_at 181 523 "S3cret-pass!"
sleep 0.3
shoot sign-up-dark
click 297 635 1.6
shoot splash-dark
sleep 5
shoot dashboard-new-owner-dark
open_settings
shoot settings-dark
sign_out
to_forgot
shoot reset-dark
forgot_back
# The same owner signs in again.
sign_in new.owner@test.shop 'S3cret-pass!'
sleep 7
shoot dashboard-signed-in-dark
open_settings
sign_out

# The demo shop: a sale of one item paid in cash, printed.
sign_in owner@demo.shop demo-shop-2025
sleep 7
type_at 827 190 "P0021"
sleep 1.5
click 435 261 0.5
type_at 207 479 "50"
sleep 0.3
shoot till-sale-dark
scroll_down 207 556
click 207 634 2.5 # "تأكيد وطباعة": the receipt goes to the print dialog after a second
shoot print-dialog-dark
DIALOG=$(xdotool search --name '^Document$' | head -1)
[ -n "$DIALOG" ] || { echo "no print dialog" >&2; exit 1; }
# The dialog offers printing to a PDF file when no printer is set up: Print writes it.
xdotool windowfocus --sync "$DIALOG" key Return
for _ in $(seq 50); do [ -s "$HOME/Document.pdf" ] && break; sleep 0.2; done
sleep 0.5
cp "$HOME/Document.pdf" "$OUT/receipt.pdf"
pdftoppm -r 150 -png -singlefile "$OUT/receipt.pdf" "$OUT/receipt"
echo "$OUT/receipt.png"

# Light theme, switched on the title bar: the dashboard, settings and the three forms.
theme_switch
shoot dashboard-light
# The products page of the demo shop, in both themes.
click 327 31 3
shoot products-light
theme_switch
shoot products-dark
theme_switch
open_settings
shoot settings-light
sign_out
shoot sign-in-light
to_sign_up
shoot sign-up-light
click 234 692 1
to_forgot
shoot reset-light

# The stored token opens the splash screen at the start.
echo demo-shop-2025 | "$BUILD/tools/pos_store_token" owner@demo.shop
prefs false
start_app
sleep 0.3
shoot splash-light

# Configuration dialogs, after the splash screen has read the installed version.
backend --maintenance
prefs false
start_app
sleep 7
shoot maintenance-light
prefs true
start_app
sleep 7
shoot maintenance-dark
backend --latest-version 9.0.0 --new-feature "تقارير أسرع" --new-feature "طباعة الإيصالات بشعار المتجر"
start_app
sleep 7
shoot update-dark
prefs false
start_app
sleep 7
shoot update-light
# "تحديث الآن": the signed test installer downloads, passes its check and starts; the application ends.
click 532 462 0.3
shoot update-download-light
INNER

# The README's pictures.
for name in sign-in-dark sign-up-light till-sale-dark update-light; do
  "$BUILD/tools/pos_grab_screen" --scale "$OUT/$name.png" "docs/screenshots/app_${name//-/_}.png" 960
done
"$BUILD/tools/pos_grab_screen" --scale "$OUT/receipt.png" docs/screenshots/app_receipt.png 300
ls -l docs/screenshots/app_*
