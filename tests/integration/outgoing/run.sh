#!/usr/bin/env bash
# Runs the outgoing-mail integration tests. Under dovecot_run.sh it shares Dovecot's test CA
# and server certificate (SSL_CERT_FILE already trusts them); alone it makes its own. Either
# way the files live in a temporary folder removed afterwards. The tests start and stop their
# own loopback peers (the HTTPS stand-in, aiosmtpd).
set -euo pipefail
binary="$1"
shift
dir="$(mktemp -d /tmp/ostrel-outgoing-XXXXXX)"
trap 'rm -rf "$dir"' EXIT

if [ -n "${OSTREL_DOVECOT_CONF:-}" ]; then
  dovecot_dir="$(dirname "$OSTREL_DOVECOT_CONF")"
  cp "$dovecot_dir/server.pem" "$dovecot_dir/server.key" "$dir/"
  export OSTREL_PEER_DIR="$dir"
  export OSTREL_PEER_SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
  export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
  "$binary" "$@"
  exit
fi

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ostrel Test CA" \
  -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
  -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$dir/ext.cnf"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
  -CAcreateserial -days 2 -extfile "$dir/ext.cnf" -out "$dir/server.pem" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$dir/ca.pem" >"$dir/bundle.pem" 2>/dev/null ||
  cp "$dir/ca.pem" "$dir/bundle.pem"

export SSL_CERT_FILE="$dir/bundle.pem"
export OSTREL_PEER_DIR="$dir"
export OSTREL_PEER_SCRIPTS="$(cd "$(dirname "$0")" && pwd)"
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
"$binary" "$@"
