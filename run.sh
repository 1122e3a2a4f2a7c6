#!/usr/bin/env bash
# Sets up what is missing, builds, starts the stand-in backend and the application against it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
. scripts/env.sh

PORT=${POS_RUN_PORT:-8765}
BUILD=build-run
scripts/configure_run.sh "$BUILD" "$PORT"
cmake --build "$BUILD" -j"${POS_JOBS:-$(nproc)}"

mkdir -p .data
if [ -x "$BUILD/backend/pos_backend" ]; then
  SEED=()
  [ -f .data/backend.sqlite ] || SEED=(--seed-demo)
  "$BUILD/backend/pos_backend" --port "$PORT" --data .data/backend.sqlite "${SEED[@]}" \
    --signing-key tests/support/fixtures/updater_test_key.seed &
  BACKEND=$!
  trap 'kill $BACKEND 2>/dev/null || true' EXIT
fi
"$BUILD/sorvanta_desktop"
