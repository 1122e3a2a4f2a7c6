#!/usr/bin/env bash
# Regenerates the README's screenshots from the demo shop of the stand-in backend, offscreen:
# the till with a full cart, the products page with its panel and dialog. Small PNGs under docs/screenshots.
# Also the transaction delete confirmation at 1366 x 768 and 1024 x 768 in both themes, under
# build/shots/dialogs (not for the README). Uses the test build (build/, as test.sh configures it).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
. scripts/env.sh

BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOS_SANITIZE=ON -DPOS_SHARED_LIBS=ON \
  -DPOS_FONT_FILE="$PWD/.deps/fonts/Cairo_700Bold.ttf" >/dev/null
cmake --build "$BUILD" -j"${POS_JOBS:-$(nproc)}" --target cashier_page_shop_test product_dialogs_shop_test \
  products_page_shop_test import_dialog_test dialog_texts_test

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export POS_SCREENSHOT_SMALL="$PWD/docs/screenshots"
mkdir -p "$POS_SCREENSHOT_SMALL"
"$BUILD/tests/cashier_page/cashier_page_shop_test" screenshots >/dev/null
POS_SCREENSHOT_DIR="$POS_SCREENSHOT_SMALL" "$BUILD/tests/product_dialogs/product_dialogs_shop_test" screenshots >/dev/null
"$BUILD/tests/products_page/products_page_shop_test" screenshots >/dev/null
SHOTS=$(mktemp -d)
POS_SCREENSHOT_DIR="$SHOTS" "$BUILD/tests/product_import/import_dialog_test" stepsThrough >/dev/null
cp "$SHOTS/import_2_map_light.png" "$SHOTS/import_3_review_dark.png" "$POS_SCREENSHOT_SMALL/"
rm -rf "$SHOTS"
DIALOG_SHOTS="$BUILD/shots/dialogs"
mkdir -p "$DIALOG_SHOTS"
POS_SCREENSHOT_DIR="$DIALOG_SHOTS" "$BUILD/tests/dialogs/dialog_texts_test" screenshots >/dev/null
ls -l "$DIALOG_SHOTS"
ls -l "$POS_SCREENSHOT_SMALL"
