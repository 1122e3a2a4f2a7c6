#!/usr/bin/env bash
# Runs the application, built as run.sh builds it, under Xvfb against the stand-in backend and uses
# it as a person would, with xdotool: signs a new owner up, signs out and in again, signs in to the
# demo shop, sells at the till with a printed receipt (the print dialog writes it to a PDF file),
# then opens the maintenance and the update dialogs. Screenshots of the window at every step, in both
# themes, go to OUT_DIR with the receipt as PDF and PNG; small copies of a few of them are the
# README's pictures in docs/screenshots (rerun the script rather than editing them).
# Usage: scripts/app_screenshots.sh [OUT_DIR]   (default build-shots/shots)
OUT=${1:-}
. "$(dirname "$0")/app_harness.sh"

scenario() {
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
}
run_scenario

# The README's pictures.
for name in sign-in-dark sign-up-light till-sale-dark update-light; do
  "$BUILD/tools/pos_grab_screen" --scale "$OUT/$name.png" "docs/screenshots/app_${name//-/_}.png" 960
done
"$BUILD/tools/pos_grab_screen" --scale "$OUT/receipt.png" docs/screenshots/app_receipt.png 300
ls -l docs/screenshots/app_*
