#!/usr/bin/env bash
# Runs a command against a throw-away Dovecot on 127.0.0.1, then stops Dovecot.
#
#   dovecot_run.sh COMMAND [ARGS…]
#
# Made at start, in a temporary folder: a test CA and a server certificate for localhost and
# 127.0.0.1, a passwd-file user with Maildir storage, the SPECIAL-USE folders Sent, Drafts,
# Trash, Junk, Archive and All, and two listeners on free ports: implicit TLS and plain with
# STARTTLS. The command sees in its environment:
#
#   OSTREL_IMAP_HOST            127.0.0.1
#   OSTREL_IMAP_SSL_PORT        the implicit-TLS port
#   OSTREL_IMAP_STARTTLS_PORT   the plain port that offers STARTTLS
#   OSTREL_IMAP_USER, OSTREL_IMAP_PASSWORD
#   OSTREL_DOVECOT_CONF         the config file, for doveadm (seed with
#                               `doveadm -c "$OSTREL_DOVECOT_CONF" save -u "$OSTREL_IMAP_USER" -m FOLDER < msg.eml`)
#   OSTREL_DOVECOT_LOG          Dovecot's log; each login names its imap process ("mpid=N"),
#                               which a test may end to play a server dropping a session
#   SSL_CERT_FILE               the system roots plus the test CA
#
# The exit code is the command's. Needs root (Dovecot's login processes drop to their own
# users); without root it exits 77 so CTest can report the test as skipped.
set -euo pipefail

if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS…]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "dovecot_run.sh: needs root, skipping" >&2
  exit 77
fi
for tool in dovecot doveadm openssl python3; do
  command -v "$tool" >/dev/null || { echo "dovecot_run.sh: $tool not installed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/ostrel-dovecot.XXXXXX)
chmod 755 "$work"
conf="$work/dovecot.conf"
started=0
stop() {
  if [ "$started" -eq 1 ]; then
    doveadm -c "$conf" stop >/dev/null 2>&1 || true
    # Wait for the master to go so the folder can be removed.
    for _ in $(seq 50); do
      [ -e "$work/run/master.pid" ] || break
      sleep 0.1
    done
  fi
  rm -rf "$work"
}
trap stop EXIT

# Test CA and server certificate.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Ostrel Test CA" \
  -keyout "$work/ca.key" -out "$work/ca.pem" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
  -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$work/ext.cnf"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/ext.cnf" -out "$work/server.pem" 2>/dev/null
cat /etc/ssl/certs/ca-certificates.crt "$work/ca.pem" >"$work/bundle.pem" 2>/dev/null ||
  cp "$work/ca.pem" "$work/bundle.pem"
chmod 644 "$work"/*.pem
chmod 600 "$work"/*.key

# Two free ports on loopback.
read -r ssl_port plain_port < <(python3 - <<'PY'
import socket
socks = []
for _ in range(2):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
print(*[s.getsockname()[1] for s in socks])
PY
)

user=ostrel-test
password='t3st "pass\word'
uid=$(id -u dovecot)
gid=$(id -g dovecot)
mkdir -p "$work/home/$user" "$work/run" "$work/state"
chown -R "$uid:$gid" "$work/home"
printf '%s:{PLAIN}%s:%s:%s::%s\n' "$user" "$password" "$uid" "$gid" "$work/home/$user" \
  >"$work/passwd"
chmod 644 "$work/passwd"

cat >"$conf" <<CONF
base_dir = $work/run
state_dir = $work/state
log_path = $work/dovecot.log
protocols = imap
listen = 127.0.0.1
default_login_user = dovenull
default_internal_user = dovecot
first_valid_uid = 1
ssl = yes
ssl_cert = <$work/server.pem
ssl_key = <$work/server.key
ssl_min_protocol = TLSv1.2
auth_mechanisms = plain login
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = $work/passwd
}
userdb {
  driver = passwd-file
  args = $work/passwd
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $plain_port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $ssl_port
    ssl = yes
  }
}
namespace inbox {
  inbox = yes
  separator = /
  mailbox Sent {
    special_use = \\Sent
    auto = subscribe
  }
  mailbox Drafts {
    special_use = \\Drafts
    auto = subscribe
  }
  mailbox Trash {
    special_use = \\Trash
    auto = subscribe
  }
  mailbox Junk {
    special_use = \\Junk
    auto = subscribe
  }
  mailbox Archive {
    special_use = \\Archive
    auto = subscribe
  }
  mailbox All {
    special_use = \\All
    auto = subscribe
  }
}
CONF

dovecot -c "$conf"
started=1
# Ready when both listeners accept.
for _ in $(seq 100); do
  if python3 - "$ssl_port" "$plain_port" <<'PY' 2>/dev/null; then break; fi
import socket, sys
for p in sys.argv[1:]:
    socket.create_connection(("127.0.0.1", int(p)), timeout=0.2).close()
PY
  sleep 0.1
done

export OSTREL_IMAP_HOST=127.0.0.1
export OSTREL_IMAP_SSL_PORT=$ssl_port
export OSTREL_IMAP_STARTTLS_PORT=$plain_port
export OSTREL_IMAP_USER=$user
export OSTREL_IMAP_PASSWORD=$password
export OSTREL_DOVECOT_CONF=$conf
export OSTREL_DOVECOT_LOG=$work/dovecot.log
export SSL_CERT_FILE=$work/bundle.pem

set +e
"$@"
rc=$?
set -e
if [ "$rc" -ne 0 ] && [ -f "$work/dovecot.log" ]; then
  echo "--- dovecot.log (last lines) ---" >&2
  tail -n 30 "$work/dovecot.log" >&2
fi
exit "$rc"
