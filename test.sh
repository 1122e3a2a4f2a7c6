#!/usr/bin/env bash
# Sets up what is missing, checks the format, builds everything, runs every fuzz target briefly and
# every test with ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
. scripts/env.sh
./scripts/check_format.sh

BUILD=build
WERROR=OFF
[ -n "${CI:-}" ] && WERROR=ON
# The updater trusts the stand-in backend's test key and its plain http on loopback in this build only.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOS_WERROR=$WERROR -DPOS_SANITIZE=ON -DPOS_SHARED_LIBS=ON \
  -DPOS_UPDATER_PUBLIC_KEY="$(cat tests/support/fixtures/updater_test_key.pub)" -DPOS_UPDATER_ALLOW_LOOPBACK_HTTP=ON \
  -DPOS_FONT_FILE="$PWD/.deps/fonts/Cairo_700Bold.ttf" >/dev/null
cmake --build "$BUILD" -j"${POS_JOBS:-$(nproc)}"

# Every libFuzzer target (clang, in build-fuzz/) must build, read its seeds and kept faults and run a
# few seconds without a finding. Its corpus and logs go to build-fuzz/short-run/, not .fuzz/.
rm -rf build-fuzz/short-run
FUZZ_OUT=build-fuzz/short-run FUZZ_JOBS="${POS_JOBS:-$(nproc)}" ./scripts/fuzz.sh 5

# A test that fails is run once more: LeakSanitizer itself can die under heavy load (a report that
# repeats still fails). The secure-store tests need a real keyring: a private session bus with gnome-keyring, no display.
export XDG_DATA_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
export BUILD
dbus-run-session -- sh -eu -c '
  printf %s "ci-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  until K=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null); do sleep 0.05; done
  rc=0; ctest --test-dir "$BUILD" --output-on-failure --repeat until-pass:2 -j"${POS_JOBS:-$(nproc)}" "$@" || rc=$?
  kill "${K##* }" 2>/dev/null || true; exit $rc' sh "$@" </dev/null
