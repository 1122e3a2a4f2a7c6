#!/usr/bin/env bash
# The employees page used as a person would, through the window only (see app_harness.sh): the demo
# owner opens the employees page and pays the employee's salary from her card with a bonus, a
# deduction, a note and the net split into cash and bank; opens her profile, shoots its three tabs
# and a transaction's side panel and pays her salary again from the profile; back on the page adds an
# admin employee with the add dialog (date of birth and shift through the pickers, two permissions),
# gives her a new salary with the edit dialog and records her arrival with the attendance dialog.
# Shots in both themes. At the end the stored data are checked: the two payments' price, cash, bank
# and note, the two payslips the payments left in the downloads folder (file names, A4 page, amounts),
# the new employee's stored fields (type, salary, shift, permissions in the order chosen) and her
# arrival; the figures are printed and the script fails when they differ. The payslips' first pages
# are rendered next to the shots.
# Usage: scripts/app_walkthrough_employees.sh [OUT_DIR]   (default build-shots/walkthrough-employees)
OUT=${1:-${BUILD:-build-shots}/walkthrough-employees}
. "$(dirname "$0")/app_harness.sh"

export EMPLOYEE_NAME="منى حسن" BONUS=50 DEDUCTION=20 CASH=4000 BANK=530 NOTE="راتب ديسمبر"
export CASH2=3000 BANK2=1500
export NEW_NAME="سارة علي" NEW_PHONE=01055566677 NEW_EMAIL=sara@demo.shop NEW_SALARY=3800 NEW_DOB=1995-12-20 \
  NEW_SHIFT=09:30-17:30 NEW_PERMISSIONS=returns,cashier EDITED_SALARY=4200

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

  # Her profile covers the title bar: first in the light theme, switched on the page.
  profile_tour() { # suffix of the shots' names
    click 838 620 2.5 # "البروفايل"
    shoot "05-profile$1"
    click 490 254 1.2 # the newest transaction: the side panel
    shoot "06-profile-transaction$1"
    click 745 108 1 # "الصلاحيات"
    shoot "07-profile-permissions$1"
    click 635 108 1 # "الحضور"
    shoot "08-profile-attendance$1"
  }
  theme_switch
  profile_tour -light
  click 1240 31 3 # back to the page
  theme_switch
  profile_tour ""

  click 83 31 1.5 # "صرف مرتب"
  shoot 09-profile-pay
  type_at 747 358 "$CASH2"
  type_at 532 358 "$BANK2"
  sleep 0.3
  shoot 10-profile-pay-filled
  click 500 612 0.4 # "صرف المرتب"
  for _ in $(seq 50); do [ "$(ls "$HOME"/Downloads/pdf/*.pdf 2>/dev/null | wc -l)" -ge 2 ] && break; sleep 0.2; done
  sleep 0.6
  shoot 11-profile-paid
  sleep 3.5
  click 1240 31 3 # back to the page, which fetches the list again
  shoot 12-back

  # A new employee, first the empty dialog in the light theme (the title bar's switch is under the
  # dialog's layer while it is open).
  theme_switch
  click 105 117 1.5 # "إضافة موظف"
  shoot 13-add-light
  click 545 696 1 # "إلغاء"
  theme_switch
  click 105 117 1.5
  shoot 13-add
  type_arabic 792 150 "$NEW_NAME"
  type_at 506 150 "$NEW_PHONE"
  type_at 792 237 "$NEW_EMAIL"
  type_at 506 237 "$NEW_SALARY"
  click 792 324 1.2 # the date of birth: the date picker
  shoot 14-date-picker
  click 681 266 0.6 # the year
  xdotool key ctrl+a; xdotool type "${NEW_DOB%%-*}"; xdotool key Return; sleep 0.5
  click 591 266 0.6 # the month
  shoot 14-date-picker-month
  xdotool key Escape; sleep 0.3
  click 641 428 0.5 # 20 of the page shown (December 1995)
  shoot 14-date-picker-chosen
  click 785 545 0.8 # "OK"
  pick_time() { # x y hour minute: the field, then the picker's boxes and "OK"
    click "$1" "$2" 1.2
    click 584 378 0.2; xdotool key ctrl+a; xdotool type "$3"
    click 697 378 0.2; xdotool key ctrl+a; xdotool type "$4"
    sleep 0.3
  }
  pick_time 506 324 09 30 # "بداية الدوام"
  shoot 15-time-picker
  click 745 483 0.8
  pick_time 792 411 17 30 # "نهاية الدوام"
  click 745 483 0.8
  click 507 514 0.4 # "مدير"
  click 687 614 0.3 # "المرتجعات" first
  click 889 614 0.3 # then "الكاشير"
  shoot 16-add-filled
  click 425 696 2.5 # "إضافة"
  shoot 17-added

  click 430 620 1.5 # the new card's edit button
  shoot 18-edit
  click 506 237 0.2; xdotool key ctrl+a; xdotool type "$EDITED_SALARY"; sleep 0.3
  shoot 19-edit-filled
  click 425 696 2.5 # "حفظ التعديل"
  shoot 20-edited
  sleep 3.5

  # Her arrival: the attendance dialog, first in the light theme.
  theme_switch
  click 235 117 1.5 # "تسجيل حضور"
  shoot 21-attendance-light
  click 640 395 1
  shoot 21-attendance-list-light
  xdotool key Escape; sleep 0.4
  click 639 459 1 # "إلغاء"
  theme_switch
  click 235 117 1.5
  shoot 21-attendance
  click 640 395 1 # the employee list
  shoot 22-attendance-list
  click 710 498 0.6 # the third: the new employee
  shoot 23-attendance-chosen
  click 534 459 2.5 # "تسجيل"
  shoot 24-arrived
  sleep 3.5
  shoot_light 24-arrived-light

  /usr/bin/python3 - "$SHOP_DB" <<'PY'
import datetime, os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
e = os.environ
fail = []
rows = db.execute("SELECT t.type, t.price_cents, t.cash_cents, t.bank_cents, t.more_info, u.name, u.salary_cents "
                  "FROM transactions t JOIN users u ON u.id = t.employee_id "
                  "WHERE t.more_info LIKE 'comment:%' ORDER BY t.id").fetchall()
print("payments stored:", rows)
theirs = [r for r in rows if r[5] == e["EMPLOYEE_NAME"]]
wanted = [("from the card", int(e["CASH"]), int(e["BANK"]),
           "comment:%s||gift:%s.0||cut:%s.0||exchange:0.0" % (e["NOTE"], e["BONUS"], e["DEDUCTION"])),
          ("from the profile", int(e["CASH2"]), int(e["BANK2"]), "comment:||gift:0.0||cut:0.0||exchange:0.0")]
if len(theirs) < 2:
    fail.append("%d salary payments stored for the employee, wanted the two of the steps at the end" % len(theirs))
else:
    for (what, cash_want, bank_want, note_want), (kind, price, cash, bank, note, _, salary) in zip(wanted, theirs[-2:]):
        if kind != "expense": fail.append("%s: type %s" % (what, kind))
        if price != salary: fail.append("%s: price %d, salary %d" % (what, price, salary))
        if cash != cash_want * 100: fail.append("%s: cash %d" % (what, cash))
        if bank != bank_want * 100: fail.append("%s: bank %d" % (what, bank))
        if note != note_want: fail.append("%s: note %r, wanted %r" % (what, note, note_want))
user = db.execute("SELECT id, name, type, phone, email, salary_cents, dob, shift, permissions, status FROM users "
                  "WHERE email = ?", (e["NEW_EMAIL"],)).fetchone()
print("new employee stored:", user)
if not user:
    fail.append("no employee stored with %s" % e["NEW_EMAIL"])
else:
    got = dict(zip(("name", "type", "phone", "salary", "dob", "shift", "permissions", "status"),
                   (user[1], user[2], user[3], user[5], user[6], user[7], user[8], user[9])))
    want = {"name": e["NEW_NAME"], "type": "admin", "phone": e["NEW_PHONE"], "salary": int(e["EDITED_SALARY"]) * 100,
            "dob": e["NEW_DOB"], "shift": e["NEW_SHIFT"], "permissions": e["NEW_PERMISSIONS"], "status": "active"}
    for key in want:
        if got[key] != want[key]:
            fail.append("new employee's %s %r, wanted %r" % (key, got[key], want[key]))
    arrivals = db.execute("SELECT started_at, ended_at, is_late FROM attendance WHERE user_id = ? ORDER BY id",
                          (user[0],)).fetchall()
    print("her attendance stored:", arrivals)
    today = datetime.date.today().isoformat()
    if len(arrivals) != 1 or not arrivals[0][0].startswith(today) or arrivals[0][1] is not None:
        fail.append("attendance %r, wanted one open arrival today" % arrivals)
    else:
        others = db.execute("SELECT COUNT(*) FROM attendance WHERE user_id <> ? AND started_at LIKE ?",
                            (user[0], today + "%")).fetchone()[0]
        card = "متأخر اليوم" if arrivals[0][2] else "حاضر اليوم"
        print("arrival at %s, late %d: the card %s shows 1 (others today: %d) in 24-arrived" %
              (arrivals[0][0], arrivals[0][2], card, others))
if fail:
    print("FAIL:", "; ".join(fail)); sys.exit(1)
print("payments, new employee and arrival checked")
PY

  local slips
  slips=$(ls "$HOME"/Downloads/pdf/*.pdf 2>/dev/null | wc -l)
  if [ "$slips" -lt 2 ]; then echo "FAIL: $slips payslips in $HOME/Downloads/pdf, wanted 2" >&2; cat "$TMP/app.log" >&2; return 1; fi
  local n slip
  for slip in "$HOME"/Downloads/pdf/*.pdf; do
    case "$slip" in *" (2).pdf") n=2 ;; *) n=1 ;; esac # the card's payment, then the profile's
    echo "payslip: $(basename "$slip")"
    cp "$slip" "$OUT/payslip-$n.pdf"
    pdftoppm -r 60 -png -f 1 -l 1 "$slip" "$OUT/25-payslip-$n"
    pdfinfo "$slip" | grep -E "Pages|Page size"
  done
  /usr/bin/python3 - "$HOME/Downloads/pdf" <<'PY'
import datetime, os, re, subprocess, sys, unicodedata
folder = sys.argv[1]
fail = []
base = "مرتب %s_%s" % (os.environ["EMPLOYEE_NAME"], datetime.date.today().isoformat())
# The second payslip of the day gets its number before the extension.
for name, amounts in ((base + ".pdf", ("4500.00", "50.00", "20.00", "4530.00")),
                      (base + " (2).pdf", ("4500.00", "0.00"))):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        fail.append("no payslip %r (found %r)" % (name, sorted(os.listdir(folder))))
        continue
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", info)
    if not size or abs(float(size.group(1)) - 595.28) > 1 or abs(float(size.group(2)) - 841.89) > 1:
        fail.append("%s: page size %s" % (name, size.group(0) if size else "?"))
    text = unicodedata.normalize("NFKC", subprocess.run(["pdftotext", path, "-"], capture_output=True, text=True).stdout)
    for amount in amounts:
        if amount not in text:
            fail.append("%s: amount %s not on the payslip" % (name, amount))
if fail:
    print("FAIL:", "; ".join(fail)); sys.exit(1)
print("payslips checked: names, A4; the first base 4500.00, bonus 50.00, deduction 20.00, net 4530.00; "
      "the second (2) base and net 4500.00")
PY
}
run_scenario

# The README's pictures.
"$BUILD/tools/pos_grab_screen" --scale "$OUT/24-arrived-light.png" docs/screenshots/app_employees_light.png 960
"$BUILD/tools/pos_grab_screen" --scale "$OUT/06-profile-transaction.png" docs/screenshots/app_employee_profile_dark.png 960
"$BUILD/tools/pos_grab_screen" --scale "$OUT/25-payslip-1-1.png" docs/screenshots/app_payslip.png 360
ls -l docs/screenshots/app_employee* docs/screenshots/app_payslip.png
