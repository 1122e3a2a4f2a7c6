#!/usr/bin/env bash
# Configures an optimised build of the application pointed at the stand-in backend on
# http://127.0.0.1:PORT, as run.sh uses it: scripts/configure_run.sh BUILD_DIR PORT
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$1
PORT=$2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_BUILD_TESTS=OFF \
  -DPOS_BACKEND_URL="http://127.0.0.1:$PORT" -DPOS_CURRENCY_URL="http://127.0.0.1:$PORT" \
  -DPOS_UPDATER_PUBLIC_KEY="$(cat tests/support/fixtures/updater_test_key.pub)" -DPOS_UPDATER_ALLOW_LOOPBACK_HTTP=ON \
  -DPOS_FONT_FILE="$PWD/.deps/fonts/Cairo_700Bold.ttf" >/dev/null
