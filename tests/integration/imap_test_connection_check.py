"""imap_test_connection through ostrel-invoke against the Dovecot of dovecot_run.sh."""
import json
import os
import subprocess
import sys

invoke = sys.argv[1]


def config(port_var, security=None, password=None):
    c = {
        "host": os.environ["OSTREL_IMAP_HOST"],
        "port": int(os.environ[port_var]),
        "username": os.environ["OSTREL_IMAP_USER"],
        "password": password if password is not None else os.environ["OSTREL_IMAP_PASSWORD"],
        "accountId": 7,  # extra keys are ignored
    }
    if security is not None:
        c["security"] = security
    return c


def run(cfg):
    p = subprocess.run([invoke, "imap_test_connection", json.dumps({"config": cfg})],
                       capture_output=True, text=True, timeout=120)
    return p.returncode, p.stdout.strip()


cases = [
    ("ssl by default", config("OSTREL_IMAP_SSL_PORT"), (0, "null")),
    ("ssl", config("OSTREL_IMAP_SSL_PORT", "ssl"), (0, "null")),
    ("starttls", config("OSTREL_IMAP_STARTTLS_PORT", "starttls"), (0, "null")),
    ("none", config("OSTREL_IMAP_STARTTLS_PORT", "none"),
     (1, "config: Plain IMAP is not supported — choose SSL or STARTTLS")),
    ("ssl on the plain port", config("OSTREL_IMAP_STARTTLS_PORT", "ssl"),
     (1, "imap: tls handshake: ")),
    ("wrong password", config("OSTREL_IMAP_SSL_PORT", "ssl", "wrong"),
     (1, "imap: login: no response: [AUTHENTICATIONFAILED]")),
    ("security null", dict(config("OSTREL_IMAP_SSL_PORT"), security=None),
     (1, "invalid args `config` for command `imap_test_connection`: invalid type: null")),
    ("security SSL", config("OSTREL_IMAP_SSL_PORT", "SSL"),
     (1, "invalid args `config` for command `imap_test_connection`: unknown variant `SSL`")),
]
failed = 0
for name, cfg, (want_rc, want_text) in cases:
    rc, out = run(cfg)
    if rc != want_rc or not out.startswith(want_text):
        print(f"FAIL {name}: got ({rc}) {out!r}, want ({want_rc}) {want_text!r}…")
        failed += 1
    else:
        print(f"ok   {name}")
sys.exit(1 if failed else 0)
