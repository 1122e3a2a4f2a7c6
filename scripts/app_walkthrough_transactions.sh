#!/usr/bin/env bash
# The transactions page used as a person would, through the window only (see app_harness.sh): the
# demo owner finds a sale on credit by the sales tab, the last seven days and a search for its
# client, pays the rest of it into the panel's cash field, reprints its receipt through the print
# dialog to a PDF file, and, with another client's name typed in the search, deletes a sale of the
# week from its panel. Shots in both themes, the date-range dialog's too. After the payment and after
# the deletion the window is read as a screen reader reads it (tools/read_window.cpp) and its search
# results (the table's rows, the summary cards, the count, the panel) are compared with the stored
# rows; at the end the backend's data is read: the paid sale's amounts, the deleted sale gone with
# its lines and its products' stock and sold counts put back. The figures are printed and the script
# fails when they differ.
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

# What the steps' Python shares: the stored transactions in the list's order (newest first) with what
# the page's search looks at (the client's name, the comment, the lines' products and categories).
shared_python() {
  cat >"$TMP/txwalk.py" <<'PY'
import sqlite3

def connect(path):
    return sqlite3.connect("file:%s?mode=ro" % path, uri=True)

def listed(db):
    items = {}
    for tid, name, category in db.execute("SELECT transaction_id, product_name, product_category "
                                          "FROM transaction_items ORDER BY id"):
        items.setdefault(tid, []).append((name, category))
    rows = db.execute("SELECT t.id, t.seq, t.type, t.price_cents, t.cash_cents, t.bank_cents, t.client_id, "
                      "t.created_at, COALESCE(c.name, u.name), t.comment FROM transactions t "
                      "LEFT JOIN clients c ON c.id = t.client_id LEFT JOIN users u ON u.id = t.employee_id "
                      "ORDER BY t.id DESC").fetchall()
    return [dict(id=r[0], seq=r[1], type=r[2], price=r[3], cash=r[4], bank=r[5], client=r[6], day=r[7][:10],
                 name=r[8], comment=r[9], items=items.get(r[0], [])) for r in rows]

def matches(txs, text):
    needle = text.strip().casefold()
    def has(value):
        return value is not None and needle in value.casefold()
    return [t for t in txs if has(t["name"]) or has(t["comment"]) or any(has(n) or has(c) for n, c in t["items"])]
PY
}

# Picks what the steps use and writes it as JSON: the debt (a sale on credit of the last seven days,
# of three lines or more, among the first five found by its client's name), the search text (that
# name) and its row among the matches; the sale to delete (the week's newest other sale of a client,
# among the first five found by its client's name), its search text and row; the stock of its
# products.
pick() { # file
  /usr/bin/python3 - "$SHOP_DB" "$1" <<'PY'
import datetime, json, os, sys
sys.path.insert(0, os.environ["TMP"])
from txwalk import connect, listed, matches
db = connect(sys.argv[1])
week = (datetime.date.today() - datetime.timedelta(days=6)).isoformat()
txs = listed(db)
def among(t):
    found = [m["id"] for m in matches(txs, t["name"])]
    return found.index(t["id"])
debt = None
for t in txs:
    if t["type"] != "sale" or t["client"] is None or t["price"] <= t["cash"] + t["bank"] or t["day"] < week:
        continue
    # Three lines at least: a shorter panel cannot scroll as far as the payment fields' clicks expect.
    if len(t["items"]) < 3 or among(t) >= 5:
        continue
    debt = dict(id=t["id"], seq=t["seq"], owed=t["price"] - t["cash"] - t["bank"], cash=t["cash"], bank=t["bank"],
                name=t["name"], row=among(t), client=t["client"])
    break
gone = None
for t in txs:
    if t["type"] != "sale" or t["client"] is None or t["day"] < week or t["id"] == (debt or {}).get("id"):
        continue
    if among(t) < 5:
        gone = dict(id=t["id"], seq=t["seq"], name=t["name"], row=among(t))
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
# The search field; while the panel is open it is narrower and further left.
search() { click 300 292 0.2; xdotool key ctrl+a BackSpace; xdotool type --delay 150 "$1"; sleep 1; }
search_beside_panel() { click 620 292 0.2; xdotool key ctrl+a BackSpace; xdotool type --delay 150 "$1"; sleep 1; }
row() { click 800 $((395 + 56 * $1)) 1; } # a row of the table, from 0
# The panel: its icons, and its payment fields once its body is scrolled down.
panel_scroll_down() { scroll_down 200 500; }
pay_cash() { click 200 296 0.2; xdotool type --delay 40 "$1"; sleep 0.3; }
pay_button() { click 200 426 1.5; }
panel_delete() { click 146 144 1; }
panel_print() { click 102 144 2.5; }
confirm_delete() { click 508 429 1.5; } # "حذف"

# Reads the window through the accessibility tree and compares what its search shows with the stored
# rows: each row of the table (client, amounts, lines, status, date), the five summary cards,
# the count and the result chip, and the panel: the paid sale's figures after the payment ("paid"),
# no panel after the deletion ("deleted").
check_window() { # step search-text
  read_window "$TMP/window-$1.json"
  cp "$TMP/window-$1.json" "$OUT/transactions-window-$1.json"
  /usr/bin/python3 - "$SHOP_DB" "$TMP/pick.json" "$TMP/window-$1.json" "$1" "$2" <<'PY'
import json, os, re, sys
sys.path.insert(0, os.environ["TMP"])
from txwalk import connect, listed, matches
db = connect(sys.argv[1])
p = json.load(open(sys.argv[2]))
tree = json.load(open(sys.argv[3]))
step, text = sys.argv[4], sys.argv[5]
failures = []
def compare(label, got, want):
    ok = got == want
    print("%-40s %-44s expected %-44s %s" % (label, got, want, "ok" if ok else "DIFFERS"))
    if not ok:
        failures.append(label.strip())
def plain(s):
    return re.sub("[\u2066-\u2069]", "", s)
def nodes(n, parent=None):
    yield n, parent
    for c in n["children"]:
        yield from nodes(c, n)
every = [(plain(n["name"]), n, parent) for w in tree for n, parent in nodes(w)]
currency = (db.execute("SELECT currency FROM shops ORDER BY id LIMIT 1").fetchone() or [""])[0].strip() or "ج.م"
money = lambda cents: "%.2f" % (cents / 100)
with_currency = lambda cents: "%s %s" % (money(cents), currency)
found = matches(listed(db), text)
print("The search \"%s\" after the %s (%d stored matches):" % (text, "payment" if step == "paid" else "deletion", len(found)))

# The table's rows, in order.
table = [n for name, n, _ in every if n["role"] == "list" and name == "المعاملات"]
rows = [plain(r["name"]).split("، ") for r in table[0]["children"]] if table else []
compare("  rows read", len(rows) >= min(len(found), 3), True)
for i, (row, t) in enumerate(zip(rows, found)):
    paid = t["cash"] + t["bank"] >= t["price"]
    want = [money(t["price"]), money(t["cash"]), money(t["bank"]), str(len(t["items"])),
            "مكتملة" if paid else "غير مكتملة", t["day"]]
    got = row[3:8] + row[9:10] if len(row) >= 10 else row
    compare("  row %d (#%d %s)" % (i, t["seq"], t["name"]), " | ".join(got), " | ".join(want))
    if len(row) >= 10:
        compare("  row %d client" % i, row[2], t["name"])

# The summary cards: a panel of title, value and caption, the value after the title.
def card(title):
    for name, n, _ in every:
        kids = [plain(k["name"]) for k in n["children"] if k["role"] == "label"]
        if n["role"] == "panel" and len(kids) == 3 and kids[0] == title:
            return kids[1]
    return None
price = sum(t["price"] for t in found)
paid_sum = sum(t["cash"] + t["bank"] for t in found)
compare("  card: count", card("عدد المعاملات"), str(len(found)))
compare("  card: total", card("إجمالي المبلغ"), with_currency(price))
compare("  card: collected", card("المحصّل"), with_currency(paid_sum))
compare("  card: remaining", card("المتبقي"), with_currency(price - paid_sum))
compare("  card: incomplete", card("غير مكتملة"), str(sum(1 for t in found if t["cash"] + t["bank"] < t["price"])))
labels = [name for name, n, _ in every if n["role"] == "label"]
compare("  count", [l for l in labels if re.fullmatch("[0-9]+ معاملة", l)], ["%d معاملة" % len(found)])
compare("  result chip", [l for l in labels if re.fullmatch("[0-9]+ نتيجة", l)], ["%d نتيجة" % len(found)])

# The panel's figures.
figures = {name.split(": ")[0]: name.split(": ", 1)[1] for name in labels if ": " in name}
if step == "paid":
    d = next(t for t in found if t["id"] == p["debt"]["id"])
    compare("  panel: total", figures.get("الإجمالي"), with_currency(d["price"]))
    compare("  panel: cash", figures.get("نقدي"), with_currency(d["cash"]))
    compare("  panel: bank", figures.get("بنك / شبكة"), with_currency(d["bank"]))
    compare("  panel: collected", figures.get("المحصّل"), with_currency(d["cash"] + d["bank"]))
    compare("  panel: remaining", figures.get("المتبقي"), None)
    compare("  panel: status", figures.get("الحالة"), "مكتملة")
else:
    compare("  deleted sale among the matches", any(t["id"] == p["gone"]["id"] for t in found), False)
    compare("  panel", figures.get("الإجمالي"), None)
if failures:
    print("FAIL: %d figure(s) of the window differ: %s" % (len(failures), ", ".join(failures)))
    sys.exit(1)
print("The window shows the stored rows.")
PY
}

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
  shared_python
  pick "$TMP/pick.json"
  prefs true
  # The window is read as a screen reader reads it.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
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
  # The same dialog in the light theme; the same preset applied again.
  theme_switch
  date_button
  preset 2
  shoot transactions-dates-light
  apply_dates
  theme_switch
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
  check_window paid "$(field debt.name)"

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

  # 4. Another sale of the week, found by its client's name, deleted from its panel.
  sleep 2.5
  search_beside_panel "$(field gone.name)"
  shoot transactions-search-gone-dark
  row "$(field gone.row)"
  shoot transactions-panel-gone-dark
  panel_delete
  shoot transactions-delete-confirm-dark
  [ -n "${PROBE:-}" ] && return 0
  confirm_delete
  shoot transactions-delete-sent-dark
  expect 'q("SELECT COUNT(*) FROM transactions WHERE id = ?", p["gone"]["id"])[0] == 0' "the sale was not deleted"
  sleep 1
  shoot transactions-deleted-dark
  shoot_light transactions-deleted-light
  check_window deleted "$(field gone.name)"
  check
}

export -f wait_seeded shared_python pick field money expect nav_transactions tab date_button preset apply_dates search search_beside_panel \
  row panel_scroll_down pay_cash pay_button panel_delete panel_print confirm_delete check_window check
run_scenario
