"""A Dovecot for an end-to-end test, run inside tests/integration/dovecot/dovecot_run.sh.

Prints one JSON line with the server's settings, then answers one command a line on standard
input, each over a connection of its own, with one line:
  append FOLDER                  stores a small message in FOLDER; prints "ok"
  appendfile FOLDER PATH [FLAG…] stores the message file PATH (e.g. a .eml fixture) with the
                                 flags given (e.g. \\Seen \\Flagged); prints "ok"
  folders                        prints the folder names as a JSON list
  messages FOLDER                prints [{"uid", "flags", "subject"}] of FOLDER as JSON
Anything that fails prints "error: …". When standard input closes it ends, and dovecot_run.sh
stops Dovecot."""
import email
import email.header
import imaplib
import json
import os
import re
import shlex
import ssl
import sys

env = {k: os.environ[k] for k in ("OSTREL_IMAP_SSL_PORT", "OSTREL_IMAP_USER",
                                  "OSTREL_IMAP_PASSWORD", "SSL_CERT_FILE")}
print(json.dumps(env), flush=True)


def connect():
    ctx = ssl.create_default_context(cafile=env["SSL_CERT_FILE"])
    c = imaplib.IMAP4_SSL("localhost", int(env["OSTREL_IMAP_SSL_PORT"]), ssl_context=ctx)
    c.login(env["OSTREL_IMAP_USER"], env["OSTREL_IMAP_PASSWORD"])
    return c


def quoted(name):
    return '"' + name.replace("\\", "\\\\").replace('"', '\\"') + '"'


def folder_names(c):
    typ, data = c.list()
    names = []
    for raw in data or []:
        line = raw.decode() if isinstance(raw, bytes) else raw
        m = re.match(r'\((?P<attrs>[^)]*)\) (?P<delim>"[^"]*"|NIL) (?P<name>.+)$', line)
        if not m:
            continue
        name = m.group("name")
        if name.startswith('"') and name.endswith('"'):
            name = name[1:-1].replace('\\"', '"').replace("\\\\", "\\")
        names.append(name)
    return names


def decoded(value):
    return str(email.header.make_header(email.header.decode_header(value or "")))


def messages(c, folder):
    typ, _ = c.select(quoted(folder), readonly=True)
    if typ != "OK":
        raise RuntimeError(f"cannot select {folder}")
    typ, data = c.uid("FETCH", "1:*", "(UID FLAGS BODY.PEEK[HEADER.FIELDS (SUBJECT)])")
    out = []
    for item in data or []:
        if not isinstance(item, tuple):
            continue
        meta = item[0].decode()
        uid = int(re.search(r"UID (\d+)", meta).group(1))
        flags = re.search(r"FLAGS \(([^)]*)\)", meta).group(1).split()
        subject = decoded(email.message_from_bytes(item[1]).get("Subject"))
        out.append({"uid": uid, "flags": flags, "subject": subject})
    return out


def run(words):
    cmd, args = words[0], words[1:]
    with connect() as c:
        if cmd == "append":
            c.append(quoted(args[0]), None, None,
                     b"From: a@example.org\r\nSubject: new\r\n\r\nhello\r\n")
            return "ok"
        if cmd == "appendfile":
            with open(args[1], "rb") as f:
                data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            flags = "(" + " ".join(args[2:]) + ")" if len(args) > 2 else None
            typ, resp = c.append(quoted(args[0]), flags, None, data)
            return "ok" if typ == "OK" else f"error: {resp}"
        if cmd == "folders":
            return json.dumps(folder_names(c))
        if cmd == "messages":
            return json.dumps(messages(c, args[0]))
    return "error: unknown command"


for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    try:
        print(run(shlex.split(line)), flush=True)
    except Exception as e:  # the test reads the text; the peer keeps serving
        print(f"error: {e}", flush=True)
