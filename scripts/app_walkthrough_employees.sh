#!/usr/bin/env bash
# The employees page used as a person would, through the window only (see app_harness.sh): the demo
# owner opens the employees page, pays the employee's salary from her card with a bonus, a
# deduction, a note and the net split into cash and bank, and opens her profile. Shots in both
# themes. At the end the stored payment and the payslip the payment left in the downloads folder are
# checked: the payment's price, cash, bank and note, the payslip's file name, its A4 page and its
# amounts; the figures are printed and the script fails when they differ. The payslip's first page
# is rendered next to the shots.
# Usage: scripts/app_walkthrough_employees.sh [OUT_DIR]   (default build-shots/walkthrough-employees)
OUT=${1:-${BUILD:-build-shots}/walkthrough-employees}
. "$(dirname "$0")/app_harness.sh"

export EMPLOYEE_NAME="منى حسن" BONUS=50 DEDUCTION=20 CASH=4000 BANK=530 NOTE="راتب ديسمبر"

scenario() {
  backend --seed-demo
  type_arabic() { click "$1" "$2" 0.2; xdotool type --delay 150 "$3"; sleep 0.3; }

  prefs true
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  click 115 31 3 # "الموظفين"
  shoot 01-employees
  shoot_light 01-employees-light

  click 686 620 1.5 # the pay button of the second card
  shoot 02-pay-dialog
  type_at 747 358 "$CASH"
  type_at 532 358 "$BANK"
  type_at 747 452 "$BONUS"
  type_at 532 452 "$DEDUCTION"
  type_arabic 640 545 "$NOTE"
  shoot 03-pay-filled
  click 500 612 0.4 # "صرف المرتب"
  for _ in $(seq 50); do ls "$HOME"/Downloads/pdf/*.pdf >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 0.6
  shoot 04-paid
  sleep 3.5

  click 838 620 2 # "البروفايل"
  shoot 05-profile
  shoot_light 05-profile-light

  /usr/bin/python3 - "$SHOP_DB" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
rows = db.execute("SELECT t.type, t.price_cents, t.cash_cents, t.bank_cents, t.more_info, u.name, u.salary_cents "
                  "FROM transactions t JOIN users u ON u.id = t.employee_id "
                  "WHERE t.more_info LIKE 'comment:%' ORDER BY t.id").fetchall()
print("payments stored:", rows)
want_note = "comment:%s||gift:%s.0||cut:%s.0||exchange:0.0" % (os.environ["NOTE"], os.environ["BONUS"], os.environ["DEDUCTION"])
fail = []
newest = [r for r in rows if r[5] == os.environ["EMPLOYEE_NAME"]]
if not newest:
    fail.append("no salary payment stored for the employee")
else:
    kind, price, cash, bank, note, _, salary = newest[-1]
    if kind != "expense": fail.append("type %s" % kind)
    if price != salary: fail.append("price %d, salary %d" % (price, salary))
    if cash != int(os.environ["CASH"]) * 100: fail.append("cash %d" % cash)
    if bank != int(os.environ["BANK"]) * 100: fail.append("bank %d" % bank)
    if note != want_note: fail.append("note %r, wanted %r" % (note, want_note))
if fail:
    print("FAIL:", "; ".join(fail)); sys.exit(1)
print("payment checked")
PY

  local slip
  slip=$(ls "$HOME"/Downloads/pdf/*.pdf 2>/dev/null | head -1)
  if [ -z "$slip" ]; then echo "FAIL: no payslip in $HOME/Downloads/pdf" >&2; cat "$TMP/app.log" >&2; return 1; fi
  echo "payslip: $(basename "$slip")"
  cp "$slip" "$OUT/payslip.pdf"
  pdftoppm -r 60 -png -f 1 -l 1 "$slip" "$OUT/06-payslip"
  pdfinfo "$slip" | grep -E "Pages|Page size"
  /usr/bin/python3 - "$slip" <<'PY'
import datetime, os, re, subprocess, sys, unicodedata
path = sys.argv[1]
fail = []
want_name = "مرتب %s_%s.pdf" % (os.environ["EMPLOYEE_NAME"], datetime.date.today().isoformat())
if os.path.basename(path) != want_name:
    fail.append("file name %r, wanted %r" % (os.path.basename(path), want_name))
info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info)
if not size or abs(float(size.group(1)) - 595.28) > 1 or abs(float(size.group(2)) - 841.89) > 1:
    fail.append("page size %s" % (size.group(0) if size else "?"))
text = unicodedata.normalize("NFKC", subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout)
for amount in ("4500.00", "50.00", "20.00", "4530.00"):
    if amount not in text:
        fail.append("amount %s not on the payslip" % amount)
if fail:
    print("FAIL:", "; ".join(fail)); sys.exit(1)
print("payslip checked: name, A4, base 4500.00, bonus 50.00, deduction 20.00, net 4530.00")
PY
}
run_scenario
