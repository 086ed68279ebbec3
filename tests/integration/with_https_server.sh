#!/usr/bin/env bash
# Runs a command against a loopback HTTPS server with a test CA made here:
#   with_https_server.sh COMMAND [ARGS...]
# The command sees HTTPS_TEST_PORT, HTTPS_TEST_ROOT (the folder the server serves) and
# SSL_CERT_FILE (the system roots plus the test CA).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ostrel Test CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" >/dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
  -keyout "$work/server.key" -out "$work/server.csr" >/dev/null 2>&1
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$work/ext.cnf"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/ext.cnf" -out "$work/server.pem" >/dev/null 2>&1
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" >"$work/bundle.pem"

mkdir -p "$work/root"
/usr/bin/python3 "$here/https_server.py" "$work/root" "$work/server.pem" "$work/server.key" \
  "$work/port" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "the HTTPS server did not start" >&2; exit 1; }

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
export HTTPS_TEST_PORT="$(cat "$work/port")" HTTPS_TEST_ROOT="$work/root"
export SSL_CERT_FILE="$work/bundle.pem"
"$@"
