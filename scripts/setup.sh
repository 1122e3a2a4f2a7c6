#!/usr/bin/env bash
# Installs what the build, the tests and the application need on Debian 12 (xdg-utils: the system's
# handler that opens links, mail and saved files; at-spi2-core: the accessibility bus on which the
# walkthroughs read the window as a screen reader does; libatspi2.0-dev: the library through which a
# screen reader reads it, for the test reader that keeps a cache as one does). Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev
  libqt6sql6-sqlite qtkeychain-qt6-dev libsecret-1-0 qcoro-qt6-dev nlohmann-json3-dev libxlsxwriter-dev
  zlib1g-dev libsodium-dev libsimdjson-dev libboost-dev gnome-keyring dbus-daemon dbus-bin libsecret-tools xvfb xauth poppler-utils
  fonts-noto-color-emoji fonts-material-design-icons-iconfont ccache clang-14 clang-format-14 libclang-rt-14-dev python3-openpyxl
  xlsx2csv xdotool xdg-utils at-spi2-core libatspi2.0-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come with Node.js from elsewhere; Debian's npm package only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Cairo Bold font, fetched from the npm registry into the cache folder (never committed).
FONT_DIR=.deps/fonts
FONT="$FONT_DIR/Cairo_700Bold.ttf"
if [ ! -s "$FONT" ]; then
  mkdir -p "$FONT_DIR" .deps/npm
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent --cache "$OLDPWD/.deps/npm" @expo-google-fonts/cairo >/dev/null)
  tar -xzf "$tmp"/*.tgz -C "$tmp" package/700Bold/Cairo_700Bold.ttf
  mv "$tmp/package/700Bold/Cairo_700Bold.ttf" "$FONT"
  rm -rf "$tmp"
fi
