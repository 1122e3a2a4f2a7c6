#!/usr/bin/env bash
# The clients and suppliers page used as a person would, through the window only (see
# app_harness.sh): the demo owner adds a client and a supplier with the add dialog, edits the
# client's address from its row, sells to the new client at the till with part of the sale left
# owed, opens the client's profile from the clients page right after (the debt in its summary, the
# sale in its list and detail panel), then tries to delete the client (refused: it has a
# transaction) and deletes the supplier. Shots in both themes. At the end the backend's data is
# read: the client's stored fields, its one sale and what it owes, and the supplier gone; the
# profile as a screen reader read it (its count and its list) is held against the stored sale; the
# figures are printed and the script fails when they differ.
# Usage: scripts/app_walkthrough_clients.sh [OUT_DIR]   (default build-shots/walkthrough-clients)
OUT=${1:-${BUILD:-build-shots}/walkthrough-clients}
. "$(dirname "$0")/app_harness.sh"
# The window is read through its accessibility tree.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 PROFILE_TREE=$OUT/13-profile.json

export CLIENT_NAME="عميل الجولة" CLIENT_PHONE=01099988877 CLIENT_ADDRESS="طنطا" EDITED_ADDRESS="المنصورة"
export SUPPLIER_NAME="مورد الجولة" SUPPLIER_PHONE=01077766655 PRODUCT=P0042 SOLD=2 SALE_CASH=50

# The backend answers while it seeds the demo shop: wait until the shop is there.
wait_seeded() {
  for _ in $(seq 100); do
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
sys.exit(0 if db.execute("SELECT 1 FROM products WHERE code = ?", (sys.argv[2],)).fetchone() else 1)' \
      "$SHOP_DB" "$PRODUCT" 2>/dev/null && return 0
    sleep 0.2
  done
  echo "FAIL: the demo shop was not seeded" >&2
  return 1
}
# Waits until a party with that phone is stored (present 1) or gone (present 0); fails after 5 s.
expect_party() { # phone present what
  for _ in $(seq 50); do
    /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
found = db.execute("SELECT COUNT(*) FROM clients WHERE phone = ?", (sys.argv[2],)).fetchone()[0]
sys.exit(0 if found == int(sys.argv[3]) else 1)' "$SHOP_DB" "$1" "$2" && return 0
    sleep 0.1
  done
  echo "FAIL: $3 (see the last screenshot)" >&2
  return 1
}

# The clients page, at points of the window.
nav_clients() { click 227 31 2; }
nav_till() { click 563 31 2; }
clients_tab() { click 952 118 0.8; }
suppliers_tab() { click 851 118 0.8; }
add_party() { click 101 118 1.2; } # "إضافة عميل" / "إضافة مورد"
search() { click 976 298 0.2; xdotool key ctrl+a BackSpace; xdotool type --delay 40 "$1"; sleep 0.8; }
# The first row's icons: profile, edit, delete.
row_profile() { click 187 411 2.5; }
row_edit() { click 151 411 1.2; }
row_delete() { click 115 411 1.2; }
confirm_delete() { click 522 429 0.4; }
type_arabic() { click "$1" "$2" 0.2; xdotool type --delay 150 "$3"; sleep 0.3; }

# The till (see app_walkthrough_till.sh).
scroll_up() { xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 8 --delay 30 4; sleep 0.4; }
add_product() { type_at 827 190 "$1"; sleep 0.8; xdotool key Return; sleep 0.5; }
plus() { click 743 $((296 + 58 * $1)) 0.3; }
open_picker() { scroll_up 207 400; click 207 241 1; xdotool type --delay 15 "$1"; sleep 0.5; }
pick_first() { click 630 306 0.8; }
cash() { type_at 207 479 "$1"; sleep 0.4; }
confirm_only() { scroll_down 207 556; click 207 694 0.8; }

check() {
  /usr/bin/python3 - "$SHOP_DB" <<'PY'
import json, os, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
env = os.environ
failures = []
row = db.execute("SELECT id, name, phone, address, type FROM clients WHERE phone = ?", (env["CLIENT_PHONE"],)).fetchone()
if not row:
    sys.exit("FAIL: the new client is not stored")
cid, name, phone, address, kind = row
print("client %d: %s, %s, %s, %s" % (cid, name, phone, address, kind))
for what, got, want in (("name", name, env["CLIENT_NAME"]), ("address", address, env["EDITED_ADDRESS"]),
                        ("type", kind, "client")):
    if got != want:
        failures.append("client %s %r, expected %r" % (what, got, want))
sales = db.execute("SELECT type, price_cents, cash_cents, bank_cents FROM transactions WHERE client_id = ?",
                   (cid,)).fetchall()
print("its transactions:", sales)
price = db.execute("SELECT price_cents FROM products WHERE code = ? AND deleted = 0", (env["PRODUCT"],)).fetchone()[0]
want = [("sale", int(env["SOLD"]) * price, round(float(env["SALE_CASH"]) * 100), 0)]
if sales != want:
    failures.append("transactions %r, expected %r" % (sales, want))
owed = sum(p - c - b for _, p, c, b in sales)
print("owed: %.2f" % (owed / 100))
gone = db.execute("SELECT COUNT(*) FROM clients WHERE phone = ?", (env["SUPPLIER_PHONE"],)).fetchone()[0]
print("supplier rows left:", gone)
if gone:
    failures.append("the supplier was not deleted")

# The profile opened right after the sale, as read from the window: both pills count the client's
# stored transactions, and its list has one row per stored transaction (kind, number and total).
def plain(s):
    return s.replace("\u2066", "").replace("\u2069", "")
def nodes(n):
    yield n
    for c in n["children"]:
        yield from nodes(c)
every = [n for w in json.load(open(env["PROFILE_TREE"], encoding="utf-8")) for n in nodes(w)]
stored = db.execute("SELECT seq, price_cents FROM transactions WHERE client_id = ? ORDER BY seq", (cid,)).fetchall()
pills = [plain(n["name"]) for n in every if n["role"] == "label" and plain(n["name"]).endswith(" معاملة")]
print("profile pills:", pills)
if not pills or pills != ["%d معاملة" % len(stored)] * len(pills):
    failures.append("the profile's counts %r, expected %d" % (pills, len(stored)))
rows = [plain(r["name"]) for n in every if n["role"] == "list" and plain(n["name"]) == "سجل المعاملات"
        for r in n["children"] if r["role"] == "list item"]
print("profile rows:", rows)
want_rows = ["#%d %.2f" % (seq, cents / 100) for seq, cents in stored]
if len(rows) != len(stored) or any(not any(w in r for r in rows) for w in want_rows):
    failures.append("the profile's list %r, expected rows with %r" % (rows, want_rows))
if failures:
    sys.exit("FAIL: " + "; ".join(failures))
print("OK")
PY
}

scenario() {
  # The add dialog's fields and buttons (the edit dialog has no balance: its rows sit 41 px lower).
  local dialog_name=(766 270) dialog_phone=(527 270) dialog_address=(647 436) dialog_save=(470 576)
  backend --seed-demo
  wait_seeded
  prefs true
  read_window /dev/null # starts the session's accessibility bus, which the application joins
  start_app
  sign_in owner@demo.shop demo-shop-2025
  sleep 7
  nav_clients
  shoot 01-clients
  shoot_light 01-clients-light

  # A client with an address, then a supplier from the suppliers tab.
  add_party
  shoot 02-add-client
  type_arabic "${dialog_name[@]}" "$CLIENT_NAME"
  type_at "${dialog_phone[@]}" "$CLIENT_PHONE"
  type_arabic "${dialog_address[@]}" "$CLIENT_ADDRESS"
  shoot 03-add-client-filled
  click "${dialog_save[@]}" 1.5
  expect_party "$CLIENT_PHONE" 1 "the client was not added"
  shoot 04-client-added
  sleep 3
  suppliers_tab
  add_party
  type_arabic "${dialog_name[@]}" "$SUPPLIER_NAME"
  type_at "${dialog_phone[@]}" "$SUPPLIER_PHONE"
  shoot 05-add-supplier-filled
  click "${dialog_save[@]}" 1.5
  expect_party "$SUPPLIER_PHONE" 1 "the supplier was not added"
  shoot 06-supplier-added
  shoot_light 06-supplier-added-light
  sleep 3

  # The client's address edited from its row, found by its phone.
  clients_tab
  search "$CLIENT_PHONE"
  shoot 07-client-found
  row_edit
  shoot 08-edit-client
  click "${dialog_address[0]}" $((dialog_address[1] + 41)) 0.2; xdotool key ctrl+a BackSpace
  xdotool type --delay 150 "$EDITED_ADDRESS"; sleep 0.3
  click "${dialog_save[0]}" $((dialog_save[1] - 42)) 1.5
  shoot 09-client-edited
  sleep 3

  # A sale on credit to the new client at the till.
  nav_till
  add_product "$PRODUCT"
  for _ in $(seq 2 "$SOLD"); do plus 0; done
  open_picker "$CLIENT_PHONE"
  shoot 10-till-picker
  pick_first
  cash "$SALE_CASH"
  shoot 11-till-sale
  confirm_only
  sleep 1
  shoot 12-till-recorded
  sleep 3

  # The client's profile from the clients page, right after the sale: the debt and the sale.
  nav_clients
  profile_tour() { # suffix of the shots' names
    search "$CLIENT_PHONE"
    row_profile
    shoot "13-profile$1"
    [ -n "$1" ] || read_window "$PROFILE_TREE"
    click 650 244 1.2 # the sale: its detail panel
    shoot "14-profile-sale$1"
    click 1245 31 2.5 # back to the page
  }
  profile_tour ""
  # The profile covers the title bar: the light theme is switched on the page.
  theme_switch
  profile_tour -light
  theme_switch

  # Deleting the client is refused; the supplier goes.
  search "$CLIENT_PHONE"
  row_delete
  shoot 15-confirm-delete
  confirm_delete
  sleep 0.5
  shoot 16-delete-refused
  sleep 3
  suppliers_tab
  search "$SUPPLIER_PHONE"
  row_delete
  confirm_delete
  expect_party "$SUPPLIER_PHONE" 0 "the supplier was not deleted"
  sleep 0.5
  shoot 17-supplier-deleted
  shoot_light 17-supplier-deleted-light

  check
  if grep -Eai 'warning|critical|fatal|error' "$TMP/app.log"; then echo "(the application's log above)"; fi
}

export -f wait_seeded expect_party nav_clients nav_till clients_tab suppliers_tab add_party search row_profile \
  row_edit row_delete confirm_delete type_arabic scroll_up add_product plus open_picker pick_first cash \
  confirm_only check
run_scenario
