#!/usr/bin/env bash
# The till used as a person would, through the window only (see app_harness.sh): the demo owner
# sells two products to a client with part of the sale left owed, takes one of them back, buys a
# product from a supplier at an edited cost with part of it left owed, and returns part of that
# purchase. Every tab is shot with its cart filled in both themes. At the end the backend's data is
# read: the stock and sold counts of the three products, the client's and the supplier's balances
# and the four stored transactions with their lines must be what these steps make them; the
# figures are printed and the script fails when they differ.
# Usage: scripts/app_walkthrough_till.sh [OUT_DIR]   (default build-shots/walkthrough-till)
OUT=${1:-${BUILD:-build-shots}/walkthrough-till}
. "$(dirname "$0")/app_harness.sh"

# What the steps use, from the demo shop.
export SALE_A=P0042 SALE_B=P0021 BUY=P0063 CLIENT_PHONE=01005550548 SUPPLIER_PHONE=01005563837
# Quantities, the paid amounts and the edited cost (the sale's and the return's prices are the
# catalogue's, read from the data before the steps).
export SOLD_A=2 SOLD_B=3 BACK_A=1 SALE_CASH=200 BOUGHT=12 BUY_COST=21.75 BUY_CASH=100 SENT_BACK=5

# The figures the check compares, as JSON: products by code, parties by phone, the newest
# transaction id.
figures() { # file
  /usr/bin/python3 - "$SHOP_DB" "$1" <<'PY'
import json, os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
codes = [os.environ[k] for k in ("SALE_A", "SALE_B", "BUY")]
phones = [os.environ[k] for k in ("CLIENT_PHONE", "SUPPLIER_PHONE")]
out = {"products": {}, "parties": {}}
for code in codes:
    pid, name, price, cost, quota, sales = db.execute(
        "SELECT id, name, price_cents, cost_cents, quota, sales FROM products WHERE code = ? AND deleted = 0",
        (code,)).fetchone()
    out["products"][code] = dict(id=pid, name=name, price=price, cost=cost, quota=quota, sales=sales)
for phone in phones:
    cid, name = db.execute("SELECT id, name FROM clients WHERE phone = ?", (phone,)).fetchone()
    # What stays owed on the party's sales and purchases, as the application's balance counts it.
    owed = db.execute("SELECT COALESCE(SUM(price_cents - cash_cents - bank_cents), 0) FROM transactions "
                      "WHERE client_id = ? AND type IN ('sale', 'inventory')", (cid,)).fetchone()[0]
    out["parties"][phone] = dict(id=cid, name=name, owed=owed)
out["last_tx"] = db.execute("SELECT COALESCE(MAX(id), 0) FROM transactions").fetchone()[0]
json.dump(out, open(sys.argv[2], "w"), ensure_ascii=False)
PY
}
# The backend answers while it seeds the demo shop: wait until the shop is there.
wait_seeded() {
  for _ in $(seq 100); do
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
sys.exit(0 if db.execute("SELECT 1 FROM clients WHERE phone = ?", (sys.argv[2],)).fetchone() else 1)' \
      "$SHOP_DB" "$SUPPLIER_PHONE" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "FAIL: the demo shop was not seeded" >&2
  return 1
}
# Waits until the backend holds n transactions more than before the steps; fails after 5 s.
expect_recorded() { # n what
  for _ in $(seq 50); do
    local count
    count=$(/usr/bin/python3 -c 'import json, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
print(db.execute("SELECT COUNT(*) FROM transactions WHERE id > ?", (json.load(open(sys.argv[2]))["last_tx"],)).fetchone()[0])' \
      "$SHOP_DB" "$TMP/before.json")
    [ "$count" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the $2 was not recorded (see the last screenshot)" >&2
  return 1
}
# The catalogue's price of a product as the till's fields take it (152.50).
price_text() { # code
  /usr/bin/python3 -c 'import json, sys
print("%.2f" % (json.load(open(sys.argv[1]))["products"][sys.argv[2]]["price"] / 100))' "$TMP/before.json" "$1"
}

# The till's controls, at points of the window.
scroll_up() { xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 8 --delay 30 4; sleep 0.4; }
tab() { # sale | purchase | sale-return | purchase-return
  case $1 in
    sale) click 857 118 0.6 ;;
    purchase) click 745 118 0.6 ;;
    sale-return) click 617 118 0.6 ;;
    purchase-return) click 469 118 0.6 ;;
  esac
}
# Enter adds the first result of the search.
add_product() { type_at 827 190 "$1"; sleep 0.8; xdotool key Return; sleep 0.5; }
plus() { click 743 $((296 + 58 * $1)) 0.3; } # the cart line's plus button, from line 0
# The cart line's price chip opens its edit dialog: the price (or cost) and the quantity.
edit_line() { # line price quantity
  click 933 $((296 + 58 * $1)) 0.8
  xdotool key ctrl+a
  xdotool type --delay 15 "$2"
  xdotool key Tab ctrl+a
  xdotool type --delay 15 "$3"
  sleep 0.3
}
save_line() { click 506 462 0.6; }
# The summary panel's party selector opens the picker; a search by phone leaves one tile, the
# first under "نقدي" on the sale side and the first of the list on the purchase side.
open_picker() { scroll_up 207 400; click 207 241 1; xdotool type --delay 15 "$1"; sleep 0.5; }
pick_first() { # sale | purchase
  if [ "$1" = sale ]; then click 630 306 0.8; else click 630 240 0.8; fi
}
cash() { type_at 207 479 "$1"; sleep 0.4; }
# "تأكيد فقط", below the fold of the panel: records without printing.
confirm_only() { scroll_down 207 556; click 207 694 0.8; }
# The same by the keyboard, from the cash field: Tab past the bank field, the note and "تأكيد
# وطباعة", then Space.
confirm_by_keys() { xdotool key --delay 120 Tab Tab Tab Tab space; sleep 0.8; }
# The next product's name typed without clicking the search field first: a space there must press
# nothing (the window's close button among them), and the window stays open.
type_on() { # what
  xdotool type --delay 40 "جبنة رومي"
  sleep 1
  if ! kill -0 "$APP" 2>/dev/null || ! xdotool search --name '^sorvanta_desktop' >/dev/null 2>&1; then
    echo "FAIL: typing after the $1 closed the application" >&2
    return 1
  fi
  echo "typed after the $1: the window is open"
}
# The filled cart in the light theme too, then back to the dark one.
check() {
  figures "$TMP/after.json"
  /usr/bin/python3 - "$SHOP_DB" "$TMP/before.json" "$TMP/after.json" <<'PY'
import json, os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
before, after = json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
env = os.environ
def cents(text): return round(float(text) * 100)
A, B, P = env["SALE_A"], env["SALE_B"], env["BUY"]
pa, pb, pp = (before["products"][c] for c in (A, B, P))
sold_a, sold_b, back_a = int(env["SOLD_A"]), int(env["SOLD_B"]), int(env["BACK_A"])
bought, sent_back, cost = int(env["BOUGHT"]), int(env["SENT_BACK"]), cents(env["BUY_COST"])
client, supplier = env["CLIENT_PHONE"], env["SUPPLIER_PHONE"]
cid, sid = before["parties"][client]["id"], before["parties"][supplier]["id"]

sale_total = sold_a * pa["price"] + sold_b * pb["price"]
sale_cash = cents(env["SALE_CASH"])
buy_total = bought * cost
buy_cash = cents(env["BUY_CASH"])
# Expected transactions, in the order of the steps: type, party, price, cash, bank, lines
# (product, quantity, unit price, unit cost, total).
expected = [
    ("sale", cid, sale_total, sale_cash, 0,
     [(pa["id"], sold_a, pa["price"], pa["cost"], sold_a * pa["price"]),
      (pb["id"], sold_b, pb["price"], pb["cost"], sold_b * pb["price"])]),
    ("sale_return", cid, back_a * pa["price"], back_a * pa["price"], 0,
     [(pa["id"], back_a, pa["price"], pa["cost"], back_a * pa["price"])]),
    ("inventory", sid, buy_total, buy_cash, 0, [(pp["id"], bought, cost, cost, buy_total)]),
    ("inventory_return", sid, sent_back * cost, sent_back * cost, 0,
     [(pp["id"], sent_back, cost, cost, sent_back * cost)]),
]
changes = {A: (-sold_a + back_a, sold_a - back_a), B: (-sold_b, sold_b), P: (bought - sent_back, 0)}
owed = {client: sale_total - sale_cash, supplier: buy_total - buy_cash}

failures = []
def compare(label, got, want):
    ok = got == want
    print("%-58s %14s  expected %14s  %s" % (label, got, want, "ok" if ok else "DIFFERS"))
    if not ok:
        failures.append(label.strip())
def money(c): return "%.2f" % (c / 100)

print("Products (stock and sold count, before -> after):")
for code, (dq, ds) in changes.items():
    b, a = before["products"][code], after["products"][code]
    compare("  %s %s stock %d ->" % (code, b["name"], b["quota"]), a["quota"], b["quota"] + dq)
    compare("  %s %s sold %d ->" % (code, b["name"], b["sales"]), a["sales"], b["sales"] + ds)
print("Balances (what stays owed on sales and purchases, before -> after):")
for phone, debt in owed.items():
    b, a = before["parties"][phone], after["parties"][phone]
    compare("  %s %s owed %s ->" % (phone, b["name"], money(b["owed"])), money(a["owed"]), money(b["owed"] + debt))
print("Transactions recorded by the steps:")
rows = db.execute("SELECT id, seq, type, client_id, price_cents, cash_cents, bank_cents FROM transactions "
                  "WHERE id > ? ORDER BY id", (before["last_tx"],)).fetchall()
compare("  number of new transactions", len(rows), len(expected))
for row, (kind, party, price, cash, bank, lines) in zip(rows, expected):
    tid, seq, *got = row
    print("  #%d %s" % (seq, got[0]))
    compare("    type, party", "%s/%s" % (got[0], got[1]), "%s/%s" % (kind, party))
    compare("    price / cash / bank", "/".join(map(money, got[2:])), "/".join(map(money, (price, cash, bank))))
    stored = db.execute("SELECT product_id, quantity, price_cents, cost_cents, total_cents FROM transaction_items "
                        "WHERE transaction_id = ? ORDER BY id", (tid,)).fetchall()
    compare("    number of lines", len(stored), len(lines))
    for s, l in zip(stored, lines):
        compare("    line product %d: quantity x price (cost) = total" % l[0],
                "%d x %s (%s) = %s" % (s[1], money(s[2]), money(s[3]), money(s[4])),
                "%d x %s (%s) = %s" % (l[1], money(l[2]), money(l[3]), money(l[4])))
        if s[0] != l[0]:
            failures.append("product of a line")
if failures:
    print("FAIL: %d figure(s) differ: %s" % (len(failures), ", ".join(failures)))
    sys.exit(1)
print("All figures as the steps make them.")
PY
}

scenario() {
  backend --seed-demo
  wait_seeded
  figures "$TMP/before.json"
  prefs true
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  shoot till-open-dark

  # 1. A sale of two products to a client, part of it left owed.
  add_product "$SALE_A"
  add_product "$SALE_B"
  for _ in $(seq 2 "$SOLD_A"); do plus 0; done
  for _ in $(seq 2 "$SOLD_B"); do plus 1; done
  open_picker "$CLIENT_PHONE"
  shoot till-sale-picker-dark
  pick_first sale
  cash "$SALE_CASH"
  shoot till-sale-dark
  shoot_light till-sale-light
  confirm_only
  shoot till-sale-recorded-dark
  expect_recorded 1 sale
  type_on "sale checked out with a click" || return 1
  shoot till-sale-typed-on-dark
  sleep 2.5 # the message bar closes

  # 2. The client brings one of them back and is paid it in cash.
  tab sale-return
  add_product "$SALE_A"
  for _ in $(seq 2 "$BACK_A"); do plus 0; done
  open_picker "$CLIENT_PHONE"
  pick_first sale
  shoot till-sale-return-dark
  shoot_light till-sale-return-light
  # Checked out by the keyboard from the cash field.
  cash "$(price_text "$SALE_A")"
  confirm_by_keys
  shoot till-sale-return-recorded-dark
  expect_recorded 2 "sale return"
  type_on "sale return checked out with Space" || return 1
  sleep 2.5

  # 3. A purchase from a supplier at an edited cost, part of it left owed.
  tab purchase
  add_product "$BUY"
  edit_line 0 "$BUY_COST" "$BOUGHT"
  shoot till-purchase-edit-dark
  save_line
  open_picker "$SUPPLIER_PHONE"
  shoot till-purchase-picker-dark
  pick_first purchase
  cash "$BUY_CASH"
  shoot till-purchase-dark
  shoot_light till-purchase-light
  confirm_only
  shoot till-purchase-recorded-dark
  expect_recorded 3 purchase
  sleep 2.5

  # 4. Part of that purchase goes back to the supplier at the same cost, refunded in cash.
  tab purchase-return
  add_product "$BUY"
  edit_line 0 "$BUY_COST" "$SENT_BACK"
  save_line
  open_picker "$SUPPLIER_PHONE"
  pick_first purchase
  cash "$(/usr/bin/python3 -c "print('%.2f' % ($SENT_BACK * $BUY_COST))")"
  shoot till-purchase-return-dark
  shoot_light till-purchase-return-light
  confirm_only
  shoot till-purchase-return-recorded-dark
  expect_recorded 4 "purchase return"

  # The search shows the stock as it is now.
  sleep 2.5
  tab sale
  type_at 827 190 "$SALE_A"
  sleep 0.8
  shoot till-stock-after-dark

  check
  if grep -Eai 'warning|critical|fatal|error' "$TMP/app.log"; then echo "(the application's log above)"; fi
}

export -f wait_seeded figures expect_recorded price_text scroll_up tab add_product plus edit_line save_line open_picker \
  pick_first cash confirm_only confirm_by_keys type_on check
run_scenario
