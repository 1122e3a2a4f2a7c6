#!/usr/bin/env bash
# Signing in on a desktop without a keyring, as a person would, through the window only (see
# app_harness.sh, here with POS_SHOTS_KEYRING=none: nothing answers for the Secret Service on the
# session bus): the demo owner signs in and reaches the dashboard, which says that the sign-in will
# not be remembered on this machine (shot in the dark and the light theme); the application started
# again shows the sign-in page. At the end every file the application could have written (its home,
# data, configuration and run folders, and its own output) is searched for a token the backend
# issued; the script fails when one is found there, or when no token was issued.
# Usage: scripts/app_walkthrough_no_keyring.sh [OUT_DIR]   (default build-shots/walkthrough-no-keyring)
OUT=${1:-${BUILD:-build-shots}/walkthrough-no-keyring}
POS_SHOTS_KEYRING=none
. "$(dirname "$0")/app_harness.sh"

scenario() {
  backend --seed-demo
  prefs true
  start_app
  shoot 01-sign-in
  sign_in owner@demo.shop demo-shop-2025
  # The sign-in's own message first, then the dashboard's.
  sleep 6
  shoot 02-dashboard-not-remembered-dark
  theme_switch
  shoot 03-dashboard-not-remembered-light
  theme_switch
  start_app # a new start: nothing was kept
  shoot 04-sign-in-after-restart
  kill "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
  APP=

  /usr/bin/python3 - "$SHOP_DB" "$TMP" <<'PY'
import hashlib, os, re, sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
issued = {bytes(d) for (d,) in db.execute(
    "SELECT t.digest FROM tokens t JOIN users u ON u.id = t.user_id WHERE u.email = 'owner@demo.shop'")}
print("tokens issued to the demo owner:", len(issued))
if not issued:
    print("FAIL: the sign-in got no token"); sys.exit(1)
# The backend keeps each token's BLAKE2b digest; a token is 64 hex digits.
found = []
searched = 0
for folder, _, files in os.walk(sys.argv[2]):
    for name in files:
        path = os.path.join(folder, name)
        if path.startswith(sys.argv[1]) or not os.path.isfile(path):
            continue  # the backend's own database
        searched += 1
        data = open(path, "rb").read()
        for text in set(re.findall(rb"[0-9a-f]{64}", data)):
            if hashlib.blake2b(text, digest_size=32).digest() in issued:
                found.append(path)
print("files searched:", searched)
if found:
    print("FAIL: the token is written in", sorted(set(found))); sys.exit(1)
print("checked: the token the backend issued is in none of them")
PY
}
run_scenario
