#!/usr/bin/env bash
# The transactions page used as a person would, through the window only (see app_harness.sh): the
# demo owner finds a sale on credit by the sales tab, the last seven days and a search for its
# client, pays the rest of it into the panel's cash field, reprints its receipt through the print
# dialog to a PDF file, and deletes another sale of the week from its panel. Shots in both themes. At
# the end the backend's data is read: the paid sale's amounts, the deleted sale gone with its lines
# and its products' stock and sold counts put back; the figures are printed and the script fails
# when they differ.
# Usage: scripts/app_walkthrough_transactions.sh [OUT_DIR]   (default build-shots/walkthrough-transactions)
OUT=${1:-${BUILD:-build-shots}/walkthrough-transactions}
. "$(dirname "$0")/app_harness.sh"

# The backend answers while it seeds the demo shop: wait until its sales are there.
wait_seeded() {
  for _ in $(seq 150); do
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
sys.exit(0 if db.execute("SELECT COUNT(*) FROM transactions WHERE type = ?", ("sale",)).fetchone()[0] > 50 else 1)' \
      "$SHOP_DB" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "FAIL: the demo shop was not seeded" >&2
  return 1
}

# Picks what the steps use and writes it as JSON: the debt (a sale on credit of the last seven days,
# of three lines or more, whose client's transactions, newest first, have it among the first five), the search text (its
# client's name) and its row among the matches; the sale to delete (the week's newest other sale
# paid in full) and its row among the week's sales; the stock of its products.
pick() { # file
  /usr/bin/python3 - "$SHOP_DB" "$1" <<'PY'
import datetime, json, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
today = datetime.date.today()
week = (today - datetime.timedelta(days=6)).isoformat()
rows = db.execute("SELECT t.id, t.seq, t.type, t.price_cents, t.cash_cents, t.bank_cents, t.client_id, "
                  "substr(t.created_at, 1, 10), c.name FROM transactions t LEFT JOIN clients c ON c.id = t.client_id "
                  "ORDER BY t.id DESC").fetchall()
debt = None
for r in rows:
    tid, seq, kind, price, cash, bank, cid, day, name = r
    if kind != "sale" or cid is None or price <= cash + bank or day < week:
        continue
    # Three lines at least: a shorter panel cannot scroll as far as the payment fields' clicks expect.
    if db.execute("SELECT count(*) FROM transaction_items WHERE transaction_id = ?", (tid,)).fetchone()[0] < 3:
        continue
    matches = [x[0] for x in rows if x[8] is not None and name.lower() in x[8].lower()]
    if matches.index(tid) < 5:
        debt = dict(id=tid, seq=seq, owed=price - cash - bank, cash=cash, bank=bank, name=name,
                    row=matches.index(tid), client=cid)
        break
week_sales = [r for r in rows if r[2] == "sale" and r[7] >= week]
gone = None
for i, r in enumerate(week_sales):
    if r[0] != (debt or {}).get("id") and r[3] == r[4] + r[5] and i < 5:
        gone = dict(id=r[0], seq=r[1], row=i)
        break
if not debt or not gone:
    sys.exit("FAIL: the demo shop has no sale to use (debt %s, another %s)" % (debt, gone))
lines = db.execute("SELECT i.product_id, i.quantity, p.quota, p.sales FROM transaction_items i "
                   "JOIN products p ON p.id = i.product_id WHERE i.transaction_id = ?", (gone["id"],)).fetchall()
gone["lines"] = [dict(product=p, quantity=q, quota=quota, sales=sales) for p, q, quota, sales in lines]
json.dump(dict(debt=debt, gone=gone), open(sys.argv[2], "w"), ensure_ascii=False)
PY
}
field() { /usr/bin/python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
for k in sys.argv[2].split("."): d = d[k]
print(d)' "$TMP/pick.json" "$1"; }
money() { /usr/bin/python3 -c "import sys; print('%.2f' % (int(sys.argv[1]) / 100))" "$1"; }
# Waits until the check holds; fails after 5 s.
expect() { # python-condition what
  for _ in $(seq 50); do
    /usr/bin/python3 - "$SHOP_DB" "$TMP/pick.json" "$1" <<'PY' && return 0
import json, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
p = json.load(open(sys.argv[2]))
q = lambda sql, *a: db.execute(sql, a).fetchone()
sys.exit(0 if eval(sys.argv[3]) else 1)
PY
    sleep 0.1
  done
  echo "FAIL: $2 (see the last screenshot)" >&2
  return 1
}

# The transactions page, at points of the window.
nav_transactions() { click 445 31 2.5; }
tab() { # the type tabs, from "الكل" at the right
  case $1 in
    all) click 1197 290 0.6 ;;
    sales) click 1105 290 0.6 ;;
  esac
}
date_button() { click 1040 118 1; }
preset() { click 985 $((231 + 38 * $1)) 0.5; } # the dialog's presets, from "اليوم"
apply_dates() { click 281 635 1; }
# The search field, narrower while the panel is open.
search() { click 300 292 0.2; xdotool key ctrl+a BackSpace; xdotool type --delay 150 "$1"; sleep 1; }
clear_search() { click 620 292 0.2; xdotool key ctrl+a BackSpace; sleep 0.8; }
row() { click 800 $((395 + 56 * $1)) 1; } # a row of the table, from 0
# The panel: its icons, and its payment fields once its body is scrolled down.
panel_scroll_down() { scroll_down 200 500; }
pay_cash() { click 200 296 0.2; xdotool type --delay 40 "$1"; sleep 0.3; }
pay_button() { click 200 426 1.5; }
panel_delete() { click 146 144 1; }
panel_print() { click 102 144 2.5; }
confirm_delete() { click 508 429 1.5; } # "حذف"

check() {
  /usr/bin/python3 - "$SHOP_DB" "$TMP/pick.json" <<'PY'
import json, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
p = json.load(open(sys.argv[2]))
failures = []
def compare(label, got, want):
    ok = got == want
    print("%-56s %14s  expected %14s  %s" % (label, got, want, "ok" if ok else "DIFFERS"))
    if not ok:
        failures.append(label.strip())
def money(c): return "%.2f" % (c / 100)
d, g = p["debt"], p["gone"]
price, cash, bank = db.execute("SELECT price_cents, cash_cents, bank_cents FROM transactions WHERE id = ?",
                               (d["id"],)).fetchone()
print("The sale paid in full (#%d, %s):" % (d["seq"], d["name"]))
compare("  cash", money(cash), money(d["cash"] + d["owed"]))
compare("  bank", money(bank), money(d["bank"]))
compare("  still owed", money(price - cash - bank), money(0))
print("The deleted sale (#%d):" % g["seq"])
compare("  stored", db.execute("SELECT COUNT(*) FROM transactions WHERE id = ?", (g["id"],)).fetchone()[0], 0)
compare("  its lines", db.execute("SELECT COUNT(*) FROM transaction_items WHERE transaction_id = ?",
                                  (g["id"],)).fetchone()[0], 0)
for line in g["lines"]:
    quota, sales = db.execute("SELECT quota, sales FROM products WHERE id = ?", (line["product"],)).fetchone()
    compare("  product %d stock %d ->" % (line["product"], line["quota"]), quota, line["quota"] + line["quantity"])
    compare("  product %d sold %d ->" % (line["product"], line["sales"]), sales, line["sales"] - line["quantity"])
if failures:
    print("FAIL: %d figure(s) differ: %s" % (len(failures), ", ".join(failures)))
    sys.exit(1)
print("All figures as the steps make them.")
PY
}

scenario() {
  backend --seed-demo
  wait_seeded
  pick "$TMP/pick.json"
  prefs true
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  nav_transactions
  shoot transactions-today-dark

  # 1. Sales of the last seven days, then the debt's client by name, then the debt itself.
  tab sales
  date_button
  preset 2
  shoot transactions-dates-dark
  apply_dates
  shoot transactions-week-sales-dark
  search "$(field debt.name)"
  shoot transactions-search-dark
  row "$(field debt.row)"
  shoot transactions-panel-debt-dark

  # 2. The rest of it paid in cash: the panel shows it as it now stands.
  panel_scroll_down
  pay_cash "$(money "$(field debt.owed)")"
  shoot transactions-pay-typed-dark
  pay_button
  expect 'q("SELECT price_cents - cash_cents - bank_cents FROM transactions WHERE id = ?", p["debt"]["id"])[0] == 0' \
    "the payment was not recorded"
  sleep 1
  shoot transactions-paid-dark
  shoot_light transactions-paid-light

  # 3. Its receipt again, through the print dialog to a PDF file.
  panel_print
  shoot transactions-print-dialog-dark
  DIALOG=$(xdotool search --name '^Document$' | head -1)
  [ -n "$DIALOG" ] || { echo "FAIL: no print dialog" >&2; exit 1; }
  xdotool windowfocus --sync "$DIALOG" key Return
  for _ in $(seq 50); do [ -s "$HOME/Document.pdf" ] && break; sleep 0.2; done
  sleep 0.5
  [ -s "$HOME/Document.pdf" ] || { echo "FAIL: no receipt was written" >&2; exit 1; }
  cp "$HOME/Document.pdf" "$OUT/transactions-receipt.pdf"
  pdftoppm -r 150 -png -singlefile "$OUT/transactions-receipt.pdf" "$OUT/transactions-receipt"
  echo "$OUT/transactions-receipt.png"
  pdftotext "$OUT/transactions-receipt.pdf" - | grep -q "$(field debt.seq)" \
    || { echo "FAIL: the receipt does not carry the sale's number" >&2; exit 1; }

  # 4. Another sale of the week deleted from its panel.
  sleep 2.5
  clear_search
  row "$(field gone.row)"
  shoot transactions-panel-gone-dark
  panel_delete
  shoot transactions-delete-confirm-dark
  [ -n "${PROBE:-}" ] && return 0
  confirm_delete
  expect 'q("SELECT COUNT(*) FROM transactions WHERE id = ?", p["gone"]["id"])[0] == 0' "the sale was not deleted"
  sleep 1
  shoot transactions-deleted-dark
  shoot_light transactions-deleted-light
  check
}

export -f wait_seeded pick field money expect nav_transactions tab date_button preset apply_dates search clear_search \
  row panel_scroll_down pay_cash pay_button panel_delete panel_print confirm_delete check
run_scenario
