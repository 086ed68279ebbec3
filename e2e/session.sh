#!/usr/bin/env bash
# Runs its arguments inside the private D-Bus session of the end-to-end run, with gnome-keyring
# unlocked there (throw-away home), so account secrets reach a real Secret Service.
set -euo pipefail
work=$(mktemp -d)
mkdir -p "$work/home" "$work/data" "$work/run"
chmod 700 "$work/run"
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run
keyring=
cleanup() {
  [ -n "$keyring" ] && { kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
if command -v gnome-keyring-daemon >/dev/null; then
  printf 'e2e-keyring-password' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >/dev/null 2>&1 &
  keyring=$!
  for _ in $(seq 100); do
    busctl --user status org.freedesktop.secrets >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
"$@"
