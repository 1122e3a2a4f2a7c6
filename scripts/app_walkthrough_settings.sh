#!/usr/bin/env bash
# The settings page used as a person would, through the window only (see app_harness.sh): the demo
# owner opens the settings from the title bar and shoots its four sections; opens the two legal
# pages, the support chat and the support mail (the system's handler is a stand-in that writes the
# links down); sends a problem report and a report of blanks only (which the backend refuses); shoots
# the sign-out dialog, cancels it once and then signs out; the application started again shows the
# sign-in page (no token was left), and the demo employee signs in and sees her own account. All of
# it in the dark theme, then the sections again in the light one. At the end the links handed over
# and the stored reports (one row each, with the shop and the user) are checked and printed; the
# script fails when they differ.
# Usage: scripts/app_walkthrough_settings.sh [OUT_DIR]   (default build-shots/walkthrough-settings)
OUT=${1:-${BUILD:-build-shots}/walkthrough-settings}
. "$(dirname "$0")/app_harness.sh"

export REPORT="الطابعة لا تطبع الفاتورة" LINKS=$TMP/links.txt

scenario() {
  backend --seed-demo
  # xdg-open hands every link to $BROWSER when no desktop is running: here one that writes it down.
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' "$LINKS" > "$TMP/browser"
  chmod +x "$TMP/browser"
  export BROWSER=$TMP/browser
  type_arabic() { click "$1" "$2" 0.2; xdotool type --delay 150 "$3"; sleep 0.3; }
  # The sidebar's sections, top to bottom.
  section() { click 1140 $((434 + 54 * $1)) 0.8; }
  tour() { # suffix of the shots' names
    open_settings
    sleep 0.5
    shoot "01-account$1"
    section 1; shoot "02-store$1"
    section 2; shoot "03-about$1"
    scroll_down 500 400; shoot "03-about-end$1"
    section 3; shoot "04-support$1"
  }

  prefs true
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  tour ""
  # The legal links at the end of the about section, then the two contacts of the support section.
  section 2; scroll_down 500 400
  click 500 623 0.5 # "شروط الاستخدام"
  click 500 688 0.5 # "سياسة الخصوصية"
  section 3
  click 500 238 0.5 # "واتساب"
  click 500 303 0.5 # "البريد الإلكتروني"

  type_arabic 500 500 "  $REPORT  "
  shoot 05-report-typed
  click 500 604 0.6 # "إرسال التقرير"
  shoot 06-report-sent
  sleep 4
  click 500 500 0.2; xdotool key ctrl+a; xdotool type "   "; sleep 0.3
  click 500 604 0.6 # blanks only: refused, the reply's message in red
  shoot 07-report-refused
  sleep 4

  sign_out_button() { click 1140 674 0.8; }
  sign_out_button
  shoot 08-sign-out-dialog
  click 599 428 0.8 # "إلغاء"
  shoot 09-still-signed-in
  sign_out
  shoot 10-signed-out
  start_app # a new start finds no token
  shoot 11-sign-in-after-restart
  sign_in cashier@demo.shop demo-shop-2025
  sleep 7
  open_settings
  sleep 0.5
  shoot 12-employee-account
  click 1240 31 1.5 # back to the dashboard
  shoot 13-back-to-dashboard
  open_settings
  sign_out

  prefs false
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  tour -light
  sign_out_button
  shoot 08-sign-out-dialog-light

  /usr/bin/python3 - "$SHOP_DB" "$LINKS" "$PORT" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
fail = []
links = open(sys.argv[2]).read().split() if os.path.exists(sys.argv[2]) else []
host = "http://127.0.0.1:%s" % sys.argv[3]
wanted = [host + "/terms", host + "/privacy", "https://wa.me/200000000000", "mailto:support@sorvanta.example"]
print("links handed to the system:", links)
if links != wanted:
    fail.append("links %r, wanted %r" % (links, wanted))
rows = db.execute("SELECT t.body, s.name, u.email FROM tickets t JOIN shops s ON s.id = t.shop_id "
                  "JOIN users u ON u.id = t.user_id ORDER BY t.id").fetchall()
print("reports stored:", rows)
if len(rows) != 1 or rows[0][0] != os.environ["REPORT"] or rows[0][2] != "owner@demo.shop":
    fail.append("reports %r" % (rows,))
if fail:
    print("FAIL:", "; ".join(fail)); sys.exit(1)
print("checked: the four links in order; one report, trimmed, with the demo shop and its owner")
PY
}
run_scenario

# The README's picture.
"$BUILD/tools/pos_grab_screen" --scale "$OUT/04-support.png" docs/screenshots/app_settings_support_dark.png 960
ls -l docs/screenshots/app_settings*
