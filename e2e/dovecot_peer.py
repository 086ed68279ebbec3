"""A Dovecot for an end-to-end test, run inside tests/integration/dovecot/dovecot_run.sh.

Prints one JSON line with the server's settings, then answers commands from standard input:
"append FOLDER" stores a small message in FOLDER over a connection of its own and prints "ok".
When standard input closes it ends, and dovecot_run.sh stops Dovecot."""
import imaplib
import json
import os
import ssl
import sys

env = {k: os.environ[k] for k in ("OSTREL_IMAP_SSL_PORT", "OSTREL_IMAP_USER",
                                  "OSTREL_IMAP_PASSWORD", "SSL_CERT_FILE")}
print(json.dumps(env), flush=True)

for line in sys.stdin:
    cmd, _, folder = line.strip().partition(" ")
    if cmd != "append":
        print("unknown command", flush=True)
        continue
    ctx = ssl.create_default_context(cafile=env["SSL_CERT_FILE"])
    with imaplib.IMAP4_SSL("localhost", int(env["OSTREL_IMAP_SSL_PORT"]), ssl_context=ctx) as c:
        c.login(env["OSTREL_IMAP_USER"], env["OSTREL_IMAP_PASSWORD"])
        c.append(folder, None, None, b"From: a@example.org\r\nSubject: new\r\n\r\nhello\r\n")
        c.logout()
    print("ok", flush=True)
