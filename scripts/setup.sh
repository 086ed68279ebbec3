#!/usr/bin/env bash
# Installs every Debian and npm package the build and the tests need.
# Idempotent and non-interactive; run as root or with sudo available.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git clang lld llvm libclang-rt-14-dev clang-format
  nodejs
  libboost1.81-dev libssl-dev libsqlite3-dev sqlite3 libgmime-3.0-dev libidn2-dev
  libcurl4-openssl-dev nlohmann-json3-dev libargon2-dev libspdlog-dev libfmt-dev libbrotli-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libdbusmenu-glib-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  dovecot-imapd python3 python3-aiosmtpd gnome-keyring libsecret-tools minisign openssl
  python3-argon2 python3-cryptography
  xvfb xauth dbus dbus-x11 webkit2gtk-driver openbox at-spi2-core xdotool
  python3-gi gir1.2-glib-2.0 libglib2.0-bin
)

# Node.js 20 or newer with npm comes with the machine; Debian's own is the fallback.
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node packages: the front end and the end-to-end harness.
for dir in ui e2e; do
  if [ -f "$dir/package.json" ]; then
    (cd "$dir" && if [ -f package-lock.json ]; then npm ci --no-audit --no-fund; else npm install --no-audit --no-fund; fi)
  fi
done
