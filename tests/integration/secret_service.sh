#!/usr/bin/env bash
# The secrets commands against a real Secret Service: gnome-keyring in a private D-Bus session
# with a throw-away home, unlocked by this script and stopped by it.
#   secret_service.sh OSTREL_INVOKE
set -euo pipefail
invoke=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${OSTREL_KEYRING_SESSION:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/home" "$work/data" "$work/run"
  chmod 700 "$work/run"
  HOME=$work/home XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run \
    OSTREL_KEYRING_SESSION=1 dbus-run-session -- "$0" "$@"
  exit $?
fi

printf 'keyring-test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  busctl --user status org.freedesktop.secrets >/dev/null 2>&1 && break
  sleep 0.1
done

PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$here/secret_service_test.py" "$invoke"
