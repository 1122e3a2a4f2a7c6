#!/usr/bin/env bash
# Pictures of every page, panel and dialog in both themes, and of the receipt and the payslip, from
# the fixed shop of tests/gallery (no backend, no clock): scripts/gallery.sh OUT_DIR. The PNG files
# already in OUT_DIR are replaced. Compare two runs with scripts/compare_shots.py BEFORE AFTER.
# Uses the test build (build/, configured as test.sh configures it).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ]; then
  echo "usage: $0 OUT_DIR" >&2
  exit 2
fi
OUT=$1
./scripts/setup.sh
. scripts/env.sh

BUILD=build
WERROR=OFF
[ -n "${CI:-}" ] && WERROR=ON
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOS_WERROR=$WERROR -DPOS_SANITIZE=ON -DPOS_SHARED_LIBS=ON \
  -DPOS_UPDATER_PUBLIC_KEY="$(cat tests/support/fixtures/updater_test_key.pub)" -DPOS_UPDATER_ALLOW_LOOPBACK_HTTP=ON \
  -DPOS_FONT_FILE="$PWD/.deps/fonts/Cairo_700Bold.ttf" >/dev/null
cmake --build "$BUILD" -j"${POS_JOBS:-$(nproc)}" --target page_gallery_test

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
find "$OUT" -maxdepth 1 -name '*.png' -delete
# Nothing of the desktop the script runs on reaches the pictures: offscreen, one locale, no
# scaling, a private runtime folder.
unset DISPLAY WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING \
  QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LANG=C.UTF-8
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
supp=$PWD/tests/sanitizers
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp
POS_GALLERY_DIR="$OUT" "$BUILD/tests/gallery/page_gallery_test" -silent
echo "$(find "$OUT" -maxdepth 1 -name '*.png' | wc -l) pictures in $OUT"
