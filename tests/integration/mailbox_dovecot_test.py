"""The mailbox commands through ostrel-invoke against the Dovecot of dovecot_run.sh.

One ostrel-invoke process serves every call (so the connection cache is shared, as in the
program); messages are seeded and checked over a second connection with imaplib."""
import imaplib
import json
import os
import ssl
import subprocess
import sys
import threading
import time

invoke_exe = sys.argv[1]
HOST = os.environ["OSTREL_IMAP_HOST"]
PORT = int(os.environ["OSTREL_IMAP_SSL_PORT"])
USER = os.environ["OSTREL_IMAP_USER"]
PASSWORD = os.environ["OSTREL_IMAP_PASSWORD"]
CONF = os.environ["OSTREL_DOVECOT_CONF"]
CONFIG = {"host": "localhost", "port": PORT, "username": USER, "password": PASSWORD}


class Invoke:
    """ostrel-invoke reading one call per line; events arrive on its standard error."""

    def __init__(self):
        self.p = subprocess.Popen([invoke_exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, bufsize=1)
        self.events = []
        self.stderr = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read_stderr, daemon=True).start()

    def _read_stderr(self):
        for line in self.p.stderr:
            with self.lock:
                self.stderr.append(line)
                if line.startswith("event "):
                    name, payload = line[6:].split(" ", 1)
                    self.events.append((name, json.loads(payload)))

    def call(self, cmd, **args):
        self.p.stdin.write(json.dumps({"cmd": cmd, "args": args}) + "\n")
        self.p.stdin.flush()
        out = json.loads(self.p.stdout.readline())
        return out

    def ok(self, cmd, **args):
        out = self.call(cmd, **args)
        if not out["ok"]:
            raise AssertionError(f"{cmd} failed: {out['error']}")
        return out["value"]

    def error(self, cmd, **args):
        out = self.call(cmd, **args)
        if out["ok"]:
            raise AssertionError(f"{cmd} answered {out['value']!r}, expected an error")
        return out["error"]

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=30)


def imap():
    ctx = ssl.create_default_context(cafile=os.environ["SSL_CERT_FILE"])
    c = imaplib.IMAP4_SSL("localhost", PORT, ssl_context=ctx)
    c.login(USER, PASSWORD)
    return c


def connections():
    """Dovecot's logged-in IMAP connections of the test user."""
    out = subprocess.run(["doveadm", "-c", CONF, "who", "-1"], capture_output=True, text=True,
                         check=True).stdout
    return sum(1 for line in out.splitlines() if line.startswith(USER))


def wait_for(cond, seconds=15):
    until = time.time() + seconds
    while time.time() < until:
        if cond():
            return True
        time.sleep(0.1)
    return cond()


def message(i, extra=""):
    return (f"From: Sender {i} <sender{i}@example.org>\r\n"
            f"To: Team: a{i}@example.org, b{i}@example.org;, c@example.org\r\n"
            f"Subject: =?UTF-8?Q?Caf=C3=A9_{i}?=\r\n"
            f"Date: Tue, {i + 1} Mar 2024 08:30:00 -0500\r\n"
            f"Message-ID: <Msg.{i}@Example.ORG>\r\n"
            f"{extra}\r\nbody {i}\r\n").encode()


failures = []


def check(name, got, want):
    if got != want:
        failures.append(name)
        print(f"FAIL {name}: got {got!r}, want {want!r}")
    else:
        print(f"ok   {name}")


def date_of(i):
    # i+1 March 2024, 08:30 at -0500 is 13:30 UTC.
    import calendar
    return calendar.timegm((2024, 3, i + 1, 13, 30, 0))


def main():
    seed = imap()
    seed.create("Seeded")
    flags = {0: r"(\Seen)", 1: r"(\Flagged $Junk)", 2: None, 3: r"(\Seen \Answered)", 4: None}
    for i in range(5):
        extra = "List-Id: <l.example.org>\r\n" if i == 2 else ""
        seed.append("Seeded", flags[i], None, message(i, extra))

    inv = Invoke()
    try:
        folders = inv.ok("imap_list_folders", config=CONFIG)
        by_name = {f["name"]: f for f in folders}
        check("list: special uses", {n: [x for x in by_name[n]["flags"] if not x.startswith(
            "\\Has")] for n in ("Sent", "Drafts", "Trash", "Junk", "Archive", "All")},
              {"Sent": ["\\Sent"], "Drafts": ["\\Drafts"], "Trash": ["\\Trash"],
               "Junk": ["\\Junk"], "Archive": ["\\Archive"], "All": ["\\All"]})
        check("list: INBOX, path and delimiter",
              (by_name["INBOX"]["path"], by_name["INBOX"]["delimiter"]), ("INBOX", "/"))

        got = inv.ok("imap_fetch_messages", config=CONFIG, folder="Seeded", limit=50)
        check("fetch: newest first", [m["subject"] for m in got],
              [f"Café {i}" for i in range(4, -1, -1)])
        check("fetch: senders", [m["from"] for m in got],
              [f"Sender {i} <sender{i}@example.org>" for i in range(4, -1, -1)])
        check("fetch: to with a group", got[0]["to"],
              ["a4@example.org", "b4@example.org", "c@example.org"])
        check("fetch: dates", [m["date"] for m in got], [date_of(i) for i in range(4, -1, -1)])
        def kept(m):  # \Recent belongs to whichever session saw the message first
            return sorted(f for f in m["flags"] if f != "Recent")

        check("fetch: flags", [kept(m) for m in got],
              [[], ["Answered", "Seen"], [], ["$Junk", "Flagged"], ["Seen"]])
        check("fetch: ids", [m["messageId"] for m in got],
              [f"msg.{i}@example.org" for i in range(4, -1, -1)])
        check("fetch: bulk", [m["isBulk"] for m in got], [False, False, True, False, False])
        check("fetch: fixed fields", {(m["snippet"], m["hasAttachments"]) for m in got},
              {(None, False)})
        uids = {m["subject"]: m["uid"] for m in got}

        page = inv.ok("imap_fetch_messages", config=CONFIG, folder="Seeded", limit=2, offset=1)
        check("fetch: page after offset", [m["subject"] for m in page], ["Café 3", "Café 2"])
        check("fetch: offset beyond", inv.ok("imap_fetch_messages", config=CONFIG,
                                             folder="Seeded", limit=5, offset=5), [])

        again = inv.ok("imap_fetch_messages", config=CONFIG, folder="Seeded", limit=50)
        check("fetch leaves \\Seen unchanged", [kept(m) for m in again], [kept(m) for m in got])
        unread = inv.ok("imap_fetch_unread", config=CONFIG, folder="Seeded", limit=2)
        check("unread: highest unseen", [m["subject"] for m in unread], ["Café 4", "Café 2"])
        check("fetch of a missing folder",
              inv.error("imap_fetch_messages", config=CONFIG, folder="Nope", limit=5)
              .startswith("imap: select Nope: no response: Mailbox doesn't exist: Nope"), True)

        status = inv.ok("imap_folder_status", config=CONFIG, folder="Seeded")
        check("status", status, {"unseen": 3, "total": 5})

        def flags_of(subject):
            for m in inv.ok("imap_fetch_messages", config=CONFIG, folder="Seeded", limit=50):
                if m["subject"] == subject:
                    return kept(m)

        u4 = uids["Café 4"]
        inv.ok("imap_set_flags", config=CONFIG, folder="Seeded", uid=u4,
               flags=["\\Seen", "\\Flagged"], mode="add")
        check("flags: add", flags_of("Café 4"), ["Flagged", "Seen"])
        inv.ok("imap_set_flags", config=CONFIG, folder="Seeded", uid=u4, flags=["\\Seen"],
               mode="remove")
        check("flags: remove", flags_of("Café 4"), ["Flagged"])
        inv.ok("imap_set_flags_bulk", config=CONFIG, folder="Seeded",
               uids=[u4, uids["Café 3"], u4], flags=["Ostrel-Important"], mode="replace")
        check("flags: replace in bulk", (flags_of("Café 4"), flags_of("Café 3")),
              (["Ostrel-Important"], ["Ostrel-Important"]))
        check("flags: empty list", inv.ok("imap_set_flags_bulk", config=CONFIG, folder="Seeded",
                                          uids=[], flags=["\\Seen"], mode="add"), None)
        check("flags: a flag with a blank is refused",
              inv.error("imap_set_flags", config=CONFIG, folder="Seeded", uid=u4,
                        flags=["two words"], mode="add"),
              'imap: uid_store: validate: invalid flag "two words"')
        check("flags: unknown mode", inv.error("imap_set_flags", config=CONFIG, folder="Seeded",
                                               uid=u4, flags=[], mode="toggle").startswith(
            "invalid args `mode` for command `imap_set_flags`: unknown variant `toggle`"), True)

        inv.ok("imap_move_uid", config=CONFIG, folder="Seeded", destFolder="Archive",
               uid=uids["Café 0"])
        left = [m["subject"] for m in inv.ok("imap_fetch_messages", config=CONFIG,
                                             folder="Seeded", limit=50)]
        moved = [m["subject"] for m in inv.ok("imap_fetch_messages", config=CONFIG,
                                              folder="Archive", limit=50)]
        check("move", ("Café 0" in left, moved), (False, ["Café 0"]))
        check("move to a missing folder",
              inv.error("imap_move_uid", config=CONFIG, folder="Seeded", destFolder="Missing",
                        uid=uids["Café 1"]).startswith("imap: uid_copy: no response: [TRYCREATE]"),
              True)

        inv.ok("imap_create_folder", config=CONFIG, name="Projects")
        inv.ok("imap_create_folder", config=CONFIG, name="Projects/Q \"1\"")
        check("create existing",
              inv.error("imap_create_folder", config=CONFIG, name="Projects")
              .startswith("imap: create Projects: no response: [ALREADYEXISTS]"), True)
        inv.ok("imap_rename_folder", config=CONFIG, **{"from": "Projects/Q \"1\"",
                                                      "to": "Projects/Q2"})
        names = [f["name"] for f in inv.ok("imap_list_folders", config=CONFIG)]
        check("create and rename", ("Projects/Q2" in names, "Projects/Q \"1\"" in names),
              (True, False))
        inv.ok("imap_delete_folder", config=CONFIG, path="Projects/Q2")
        check("delete missing",
              inv.error("imap_delete_folder", config=CONFIG, path="Projects/Q2")
              .startswith("imap: delete Projects/Q2: no response: [NONEXISTENT]"), True)

        # IDLE: an APPEND from another connection makes the running watcher announce it once.
        base = connections()
        inv.ok("imap_idle_start", accountId=12, config=CONFIG, folder="Seeded")
        check("idle: the watcher connects", wait_for(lambda: connections() == base + 1), True)
        time.sleep(1.5)  # SELECT and IDLE
        seed.append("Seeded", None, None, message(9))
        check("idle: one imap-update", wait_for(lambda: len(inv.events) >= 1), True)
        time.sleep(1.5)
        check("idle: the event", inv.events, [("imap-update", {"accountId": 12,
                                                               "folder": "Seeded"})])
        inv.ok("imap_idle_stop", accountId=12, folder="Seeded")
        check("idle: a stop leaves no connection behind",
              wait_for(lambda: connections() == base), True)
        # A start at once followed by a stop leaves no watcher either.
        inv.ok("imap_idle_start", accountId=12, config=CONFIG, folder="INBOX")
        inv.ok("imap_idle_stop", accountId=12, folder="INBOX")
        time.sleep(3)
        check("idle: quick start and stop", connections(), base)
    finally:
        inv.close()
        seed.logout()
    if failures:
        print("".join(inv.stderr[-30:]))
    return 1 if failures else 0


sys.exit(main())
