#!/usr/bin/env python3
"""The message commands (body, raw save, attachment save, .eml import) through ostrel-invoke
against the Dovecot of dovecot_run.sh.

usage: dovecot_run.sh message_commands_dovecot_test.py OSTREL_INVOKE
"""
import email.message
import imaplib
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile

from checks import Checks

def imap_client():
    ctx = ssl.create_default_context(cafile=os.environ["SSL_CERT_FILE"])
    c = imaplib.IMAP4_SSL(os.environ["OSTREL_IMAP_HOST"], int(os.environ["OSTREL_IMAP_SSL_PORT"]),
                          ssl_context=ctx)
    c.login(os.environ["OSTREL_IMAP_USER"], os.environ["OSTREL_IMAP_PASSWORD"])
    return c


class Invoke:
    """One ostrel-invoke process; each call is one line in, one line out."""

    def __init__(self, exe, cwd):
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, cwd=cwd)

    def call(self, cmd, args):
        self.p.stdin.write(json.dumps({"cmd": cmd, "args": args}) + "\n")
        self.p.stdin.flush()
        return json.loads(self.p.stdout.readline())

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=30)


def seed_message(attachment):
    m = email.message.EmailMessage()
    m["From"] = "Sender <sender@example.org>"
    m["To"] = "reader@example.org"
    m["Subject"] = "Report"
    m.set_content("See the attachment.")
    m.add_attachment(attachment, maintype="application", subtype="octet-stream",
                     filename="data.bin")
    return m.as_bytes(policy=m.policy.clone(linesep="\r\n"))


def read_bytes(path):
    return open(path, "rb").read() if os.path.exists(path) else None


def main():
    exe = os.path.abspath(sys.argv[1])
    d = tempfile.mkdtemp(prefix="ostrel-msg-")
    check = Checks()
    inv = None
    try:
        attachment = os.urandom(150000) + b"\r\n\x00end"
        raw = seed_message(attachment)
        c = imap_client()
        c.append("INBOX", "", None, raw)
        c.select("INBOX")
        uid = int(c.uid("SEARCH", None, "ALL")[1][0].split()[-1])

        work = d
        inv = Invoke(exe, work)
        config = {"host": os.environ["OSTREL_IMAP_HOST"],
                  "port": int(os.environ["OSTREL_IMAP_SSL_PORT"]),
                  "username": os.environ["OSTREL_IMAP_USER"],
                  "password": os.environ["OSTREL_IMAP_PASSWORD"], "security": "ssl"}

        r = inv.call("imap_fetch_message_body", {"config": config, "folder": "INBOX", "uid": uid})
        check("body ok", r.get("ok"), True)
        body = r.get("value") or {}
        check("uid", body.get("uid"), uid)
        check("text", (body.get("text") or "").strip(), "See the attachment.")
        check("attachments", [(a["index"], a["filename"], a["contentType"], a["size"])
                              for a in body.get("attachments", [])],
              [(0, "data.bin", "application/octet-stream", len(attachment))])
        flags = c.uid("FETCH", str(uid), "(FLAGS)")[1][0].decode()
        check("not seen after body fetch", "\\Seen" in flags, False)

        dest = work + "/saved.bin"
        r = inv.call("imap_save_attachment", {"config": config, "folder": "INBOX", "uid": uid,
                                              "index": 0, "destPath": dest})
        check("save attachment", r, {"ok": True, "value": None})
        check("attachment bytes", read_bytes(dest) == attachment, True)
        r = inv.call("imap_save_attachment", {"config": config, "folder": "INBOX", "uid": uid,
                                              "index": 1, "destPath": dest})
        check("index out of range", r, {"ok": False, "error": "parse: attachment index 1 out of range"})

        eml = work + "/raw.eml"
        r = inv.call("imap_save_raw_message", {"config": config, "folder": "INBOX", "uid": uid,
                                               "destPath": eml})
        check("save raw", r, {"ok": True, "value": None})
        check("raw bytes", read_bytes(eml) == raw, True)
        r = inv.call("imap_save_raw_message", {"config": config, "folder": "INBOX", "uid": 99999,
                                               "destPath": eml})
        check("missing uid", r, {"ok": False, "error": "imap: no body for UID 99999"})
        r = inv.call("imap_save_raw_message", {"config": config, "folder": "INBOX", "uid": uid,
                                               "destPath": work + "/no/such/dir/x.eml"})
        check("unwritable path", (r.get("ok"), r.get("error", "").startswith("io: ")), (False, True))

        r = inv.call("imap_import_eml", {"config": config, "folder": "INBOX", "filePath": eml})
        check("import", r, {"ok": True, "value": None})
        c.select("INBOX")
        uids = c.uid("SEARCH", None, "ALL")[1][0].split()
        check("imported message listed", len(uids), 2)
        new_uid = uids[-1].decode()
        flags = c.uid("FETCH", new_uid, "(FLAGS)")[1][0].decode()
        check("imported unseen", "\\Seen" in flags, False)
        fetched = c.uid("FETCH", new_uid, "(BODY.PEEK[])")[1][0][1]
        check("imported bytes", fetched == raw, True)
        r = inv.call("imap_import_eml", {"config": config, "folder": "INBOX",
                                         "filePath": work + "/missing.eml"})
        check("import missing file", (r.get("ok"), r.get("error", "").startswith("io: ")),
              (False, True))
        c.logout()
    finally:
        if inv:
            inv.close()
        shutil.rmtree(d, ignore_errors=True)
    check.finish()


if __name__ == "__main__":
    main()
