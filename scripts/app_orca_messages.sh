#!/usr/bin/env bash
# Orca beside the application under Xvfb, against the demo shop: messages that show without taking
# the focus. The sign-in refused for a wrong password, then mended; at the till a checkout of the
# empty cart, a sale of one product and the empty cart again; a product without sales deleted from
# its row; the add-client dialog saved with no name; the add-employee dialog saved empty, then Tab
# round it to the failed fields; a problem report sent from the settings; the backend stopped and the
# application started again, its starting screen's error, then its retry. Prints what Orca spoke
# after each step (its debug file's "SPEECH OUTPUT:" lines); the debug file and screenshots go to
# OUT_DIR. Needs orca and speech-dispatcher-espeak-ng, a null ALSA device and speech-dispatcher on
# ALSA (docs: a screen reader on a machine without sound). Not run in CI.
# Usage: scripts/app_orca_messages.sh [OUT_DIR]   (default build-shots/orca-messages)
OUT=${1:-build-shots/orca-messages}
. "$(dirname "$0")/app_harness.sh"
command -v orca >/dev/null || { echo "orca is not installed" >&2; exit 2; }

export REPORT="الطابعة لا تطبع الفاتورة"

scenario() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  BUS=$!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  LOG=$OUT/orca-debug.txt
  rm -f "$LOG" "$TMP/marks"
  backend --seed-demo
  prefs true
  start_app
  # Typed before the reader starts: its key echo slows typing down past what the field keeps. The
  # password is one character too long.
  type_at 297 376 owner@demo.shop
  type_at 297 448 demo-shop-20250
  orca --replace --debug-file="$LOG" >/dev/null 2>&1 &
  ORCA=$!
  trap 'kill $ORCA $BUS 2>/dev/null || true; stop_all' EXIT
  sleep 6
  # Typed while the reader runs: slowly.
  slow_type() { click "$1" "$2" 0.3; xdotool type --delay 150 "$3"; sleep 0.5; }

  mark "sign-in with a wrong password"
  click 297 572 1
  shoot 01-sign-in-refused
  sleep 3
  mark "the password mended (End, BackSpace), sign-in"
  click 297 448 0.5
  xdotool key End; sleep 0.5
  xdotool key BackSpace; sleep 0.5
  click 297 572 1
  shoot 02-signing-in
  sleep 6
  shoot 02-signed-in

  # The till (see app_walkthrough_till.sh): "تأكيد فقط", below the fold of the summary panel.
  confirm_only() { scroll_down 207 556; click 207 694 0.3; }
  mark "the till: checkout with the cart empty"
  confirm_only
  sleep 1
  shoot 03-till-empty
  sleep 4
  mark "P0042 added from the till's search"
  slow_type 827 190 P0042
  sleep 0.8
  xdotool key Return
  sleep 2
  shoot 04-till-cart
  mark "checkout: the sale"
  confirm_only
  sleep 1
  shoot 05-till-sold
  sleep 4
  mark "checkout with the cart empty again"
  confirm_only
  sleep 1
  shoot 06-till-empty-again
  sleep 4

  # A product the demo shop never sold, found by its name, which no other name or category holds.
  local product
  product=$(/usr/bin/python3 - "$SHOP_DB" <<'EOF'
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
texts = [n + " " + c for n, c in db.execute("SELECT name, category FROM products WHERE deleted = 0")]
names = [n for (n,) in db.execute("SELECT name FROM products WHERE deleted = 0 AND sales = 0 ORDER BY length(name)")]
print(next(n for n in names if sum(n in t for t in texts) == 1))
EOF
)
  mark "the products page, \"$product\" searched"
  click 327 31 3
  slow_type 800 293 "$product"
  sleep 1.5
  shoot 07-product-found
  mark "the row's bin"
  click 84 448 1.5
  shoot 08-delete-confirm
  mark "delete confirmed"
  click 509 428 1.5
  shoot 09-deleted
  sleep 4

  # The clients page (see app_walkthrough_clients.sh).
  mark "the clients page, add client"
  click 227 31 2
  click 101 118 2
  shoot 10-add-client
  mark "save with the name empty"
  click 470 593 1
  shoot 11-client-refused
  sleep 3
  mark "cancel"
  click 588 593 2
  shoot 12-client-cancelled

  # The employees page (see app_walkthrough_employees.sh).
  mark "the employees page, add employee"
  click 115 31 3
  click 105 117 2
  mark "save with the fields empty"
  click 425 696 1
  shoot 13-employee-refused
  sleep 3
  # Tab goes round the dialog: from the save button to the dialog itself, then its first fields.
  mark "Tab from the save button"
  xdotool key Tab; sleep 3
  mark "Tab"
  xdotool key Tab; sleep 3
  shoot 14-employee-tab-1
  mark "Tab again"
  xdotool key Tab; sleep 3
  shoot 15-employee-tab-2
  mark "Shift+Tab"
  xdotool key shift+Tab; sleep 3
  mark "cancel"
  click 545 696 2

  # The settings' support section (see app_walkthrough_settings.sh).
  mark "the settings, support, a report typed"
  open_settings
  sleep 0.5
  click 1140 596 1
  slow_type 500 500 "$REPORT"
  shoot 16-report-typed
  mark "send the report"
  click 500 604 1
  shoot 17-report-sent
  sleep 4

  # The token stays stored: the starting screen checks it and finds no server. The reader falls
  # seconds behind on this screen's events: long waits.
  mark "the backend stopped, the application started again"
  kill "$BACKEND"
  wait "$BACKEND" 2>/dev/null || true
  BACKEND=
  start_app
  sleep 16
  shoot 18-splash-error
  mark "retry"
  click 196 689 1 # "إعادة المحاولة"
  shoot 19-splash-retrying
  sleep 20
  shoot 20-splash-retried
  orca_spoken $ORCA "$LOG"
}
run_scenario
