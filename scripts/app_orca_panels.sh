#!/usr/bin/env bash
# Orca beside the application under Xvfb, against the demo shop: a product row clicked, then Down
# a second and a half apart; another row, and Down again; the same on the transactions page (the
# last seven days); then the date-range dialog opened. Prints what Orca spoke
# after each step (its debug file's "SPEECH OUTPUT:" lines); the debug file and screenshots go to
# OUT_DIR. Needs orca and speech-dispatcher-espeak-ng, a null ALSA device and speech-dispatcher on
# ALSA (docs: a screen reader on a machine without sound). Not run in CI.
# Usage: scripts/app_orca_panels.sh [OUT_DIR]   (default build-shots/orca-panels)
OUT=${1:-build-shots/orca-panels}
. "$(dirname "$0")/app_harness.sh"
command -v orca >/dev/null || { echo "orca is not installed" >&2; exit 2; }

scenario() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  BUS=$!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  LOG=$OUT/orca-debug.txt
  rm -f "$LOG" "$TMP/marks"
  backend --seed-demo
  prefs true
  start_app
  # Signed in before the reader starts: its key echo slows typing down past what the field keeps.
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  click 327 31 3 # the products page
  orca --replace --debug-file="$LOG" >/dev/null 2>&1 &
  ORCA=$!
  trap 'kill $ORCA $BUS 2>/dev/null || true; stop_all' EXIT
  sleep 6
  press() { mark "$1"; xdotool key "$1"; sleep 1.5; }

  mark "click on the first product row"
  click 900 448 2
  shoot products-panel
  for _ in 1 2 3 4; do press Down; done
  mark "click on the product row under the focus"
  click 700 504 2
  for _ in 1 2 3; do press Down; done

  mark "the transactions page, the last seven days"
  click 445 31 3
  click 1040 118 1.5 # the date button
  click 985 307 0.8 # "آخر 7 أيام"
  click 281 635 2 # "تطبيق"
  mark "click on the first transaction row"
  click 800 395 2
  shoot transactions-panel
  for _ in 1 2 3 4; do press Down; done

  mark "the date-range dialog opened"
  click 1040 118 2
  shoot dates
  press Tab
  sleep 1
  orca_spoken $ORCA "$LOG"
}
run_scenario
