#!/usr/bin/env python3
"""The message commands (body, raw save, attachment save, .eml import) through ostrel-invoke
against a real Dovecot on 127.0.0.1 with a test CA.

usage: message_commands_dovecot_test.py OSTREL_INVOKE
"""
import email.message
import imaplib
import json
import os
import pwd
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

from checks import Checks

USER, PASSWORD = "reader", "secret-pw"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def make_certs(d):
    def run(*args):
        subprocess.run(args, check=True, capture_output=True)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
        "-subj", "/CN=Ostrel Test CA", "-keyout", d + "/ca.key", "-out", d + "/ca.crt")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
        "-keyout", d + "/server.key", "-out", d + "/server.csr")
    with open(d + "/ext.cnf", "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.crt",
        "-CAkey", d + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile", d + "/ext.cnf",
        "-out", d + "/server.crt")
    bundle = d + "/bundle.pem"
    with open(bundle, "wb") as out:
        system = ssl.get_default_verify_paths().cafile or "/etc/ssl/certs/ca-certificates.crt"
        if os.path.exists(system):
            out.write(open(system, "rb").read())
        out.write(open(d + "/ca.crt", "rb").read())
    return bundle


class Dovecot:
    def __init__(self, d):
        self.d = d
        self.port = free_port()
        dove = pwd.getpwnam("dovecot")
        os.makedirs(d + "/mail", exist_ok=True)
        os.chown(d + "/mail", dove.pw_uid, dove.pw_gid)
        with open(d + "/users", "w") as f:
            f.write("%s:{PLAIN}%s:%d:%d::%s/mail/%s\n" %
                    (USER, PASSWORD, dove.pw_uid, dove.pw_gid, d, USER))
        self.conf = d + "/dovecot.conf"
        with open(self.conf, "w") as f:
            f.write(f"""
base_dir = {d}/run
state_dir = {d}/state
log_path = {d}/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <{d}/server.crt
ssl_key = <{d}/server.key
default_login_user = dovenull
default_internal_user = dovecot
first_valid_uid = 1
auth_mechanisms = plain
passdb {{
  driver = passwd-file
  args = {d}/users
}}
userdb {{
  driver = passwd-file
  args = {d}/users
}}
mail_location = maildir:~/Maildir
namespace inbox {{
  inbox = yes
  separator = /
}}
service imap-login {{
  inet_listener imap {{
    port = 0
  }}
  inet_listener imaps {{
    port = {self.port}
    ssl = yes
  }}
}}
""")
        subprocess.run(["dovecot", "-c", self.conf], check=True)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("dovecot did not start")

    def stop(self):
        subprocess.run(["doveadm", "-c", self.conf, "stop"], capture_output=True)

    def imap(self, ca):
        ctx = ssl.create_default_context(cafile=ca)
        c = imaplib.IMAP4_SSL("127.0.0.1", self.port, ssl_context=ctx)
        c.login(USER, PASSWORD)
        return c


class Invoke:
    """One ostrel-invoke process; each call is one line in, one line out."""

    def __init__(self, exe, env, cwd):
        self.p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True, env=env, cwd=cwd)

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
    os.chmod(d, 0o755)
    check = Checks()

    server = None
    inv = None
    try:
        ca = make_certs(d)
        server = Dovecot(d)
        attachment = os.urandom(150000) + b"\r\n\x00end"
        raw = seed_message(attachment)
        c = server.imap(ca)
        c.append("INBOX", "", None, raw)
        c.select("INBOX")
        uid = int(c.uid("SEARCH", None, "ALL")[1][0].split()[-1])

        env = dict(os.environ, SSL_CERT_FILE=ca)
        work = d + "/work"
        os.makedirs(work)
        inv = Invoke(exe, env, work)
        config = {"host": "127.0.0.1", "port": server.port, "username": USER,
                  "password": PASSWORD, "security": "ssl"}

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
        if server:
            server.stop()
        if check.failures or os.environ.get("OSTREL_KEEP_TMP"):
            print("kept", d)
        else:
            shutil.rmtree(d, ignore_errors=True)
    check.finish()


if __name__ == "__main__":
    main()
