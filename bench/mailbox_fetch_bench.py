"""The 500 newest summaries of a 10,000-message folder, from Dovecot over TLS on loopback.

Run inside the Dovecot harness:
  tests/integration/dovecot/dovecot_run.sh python3 bench/mailbox_fetch_bench.py build/ostrel-invoke

Three ways of doing the same work, each timed over the same number of rounds in this run:
- ostrel: imap_fetch_messages {limit 500} through one ostrel-invoke process (its session cached);
- python: imaplib with the same SELECT and FETCH, each header block parsed with the email
  package into the same summary fields, written as JSON;
- floor: the same SELECT and FETCH bytes read off a TLS socket, no parsing.
Prints the times, the ratios and the peak memory of each."""
import email.parser
import email.policy
import email.utils
import imaplib
import json
import os
import re
import resource
import socket
import ssl
import statistics
import subprocess
import sys
import time

invoke_exe = sys.argv[1]
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "15"))
COUNT = 10_000
LIMIT = 500
FOLDER = "Bench"
PORT = int(os.environ["OSTREL_IMAP_SSL_PORT"])
USER = os.environ["OSTREL_IMAP_USER"]
PASSWORD = os.environ["OSTREL_IMAP_PASSWORD"]
CTX = ssl.create_default_context(cafile=os.environ["SSL_CERT_FILE"])
ITEMS = "(UID FLAGS INTERNALDATE RFC822.HEADER)"


def seed():
    """Writes the messages straight into the folder's Maildir; Dovecot indexes them on SELECT."""
    c = imaplib.IMAP4_SSL("localhost", PORT, ssl_context=CTX)
    c.login(USER, PASSWORD)
    c.create(FOLDER)
    c.logout()
    home = os.path.join(os.path.dirname(os.environ["OSTREL_DOVECOT_CONF"]), "home", USER)
    cur = os.path.join(home, "Maildir", "." + FOLDER, "cur")
    st = os.stat(home)
    for i in range(COUNT):
        body = (f"From: \"Sender {i % 97}\" <sender{i % 97}@example.org>\r\n"
                f"To: team@example.org, \"Ann\" <ann@example.org>\r\n"
                f"Subject: =?UTF-8?Q?Report_n=C2=B0{i}?= for the week\r\n"
                f"Date: Tue, 5 Mar 2024 08:{i % 60:02}:00 -0500\r\n"
                f"Message-ID: <Bench.{i}@Example.ORG>\r\n"
                f"In-Reply-To: <Bench.{max(i - 1, 0)}@Example.ORG>\r\n"
                f"References: <Bench.{max(i - 2, 0)}@Example.ORG> <Bench.{max(i - 1, 0)}@Example.ORG>\r\n"
                f"List-Id: <reports.example.org>\r\n"
                f"Received: from mx.example.org by imap.example.org; Tue, 5 Mar 2024 08:30:00 -0500\r\n"
                f"Content-Type: text/plain; charset=utf-8\r\n\r\nbody {i}\r\n")
        name = os.path.join(cur, f"{1700000000 + i}.bench{i}.host:2,{'S' if i % 3 else ''}")
        with open(name, "w") as f:
            f.write(body)
        os.chown(name, st.st_uid, st.st_gid)


def first_addr(value):
    addrs = email.utils.getaddresses([value]) if value else []
    out = []
    for name, addr in addrs:
        name, addr = name.strip(), addr.strip()
        out.append(f"{name} <{addr}>" if name and addr else name or addr)
    return out


def norm(i):
    return i.strip(" <>\"\t\r\n").lower()


def python_round(conn):
    typ, data = conn.select(FOLDER)
    n = int(data[0])
    typ, data = conn.fetch(f"{n - LIMIT + 1}:{n}", ITEMS)
    parser = email.parser.BytesHeaderParser(policy=email.policy.default)
    out = []
    for item in data:
        if not isinstance(item, tuple):
            continue
        meta, header = item
        h = parser.parsebytes(header)
        uid = int(re.search(rb"UID (\d+)", meta).group(1))
        flags = re.search(rb"FLAGS \(([^)]*)\)", meta).group(1).decode().split()
        frm = first_addr(str(h.get("From", "")))
        d = h.get("Date")
        out.append({
            "uid": uid, "subject": str(h["Subject"]) if h["Subject"] is not None else None,
            "from": frm[0] if frm else None, "to": first_addr(str(h.get("To", ""))),
            "date": int(d.datetime.timestamp()) if d is not None and d.datetime else None,
            "snippet": None, "flags": [f.lstrip("\\") for f in flags], "hasAttachments": False,
            "isBulk": "List-Id" in h or "List-Unsubscribe" in h,
            "isAuto": str(h.get("Auto-Submitted", "no")).lower() != "no",
            "messageId": norm(str(h.get("Message-ID", ""))),
            "inReplyTo": norm(str(h.get("In-Reply-To", ""))),
            "references": [norm(r) for r in str(h.get("References", "")).split() if norm(r)],
        })
    out.sort(key=lambda m: -(m["date"] or 0))
    return len(json.dumps(out))


class Floor:
    def __init__(self):
        raw = socket.create_connection(("localhost", PORT))
        self.s = CTX.wrap_socket(raw, server_hostname="localhost")
        self.tag = 0
        self.buf = b""
        self.read_until(b"* OK")
        self.command(f'LOGIN "{USER}" "{PASSWORD.replace(chr(92), chr(92) * 2).replace(chr(34), chr(92) + chr(34))}"')

    def read_until(self, marker):
        """Reads up to a line that starts with `marker` and ends."""
        while True:
            start = 0 if self.buf.startswith(marker) else self.buf.find(b"\n" + marker)
            if start >= 0 and self.buf.find(b"\n", start + 1) >= 0:
                break
            self.buf += self.s.recv(1 << 16)
        self.buf = b""

    def command(self, text):
        self.tag += 1
        t = f"F{self.tag}"
        self.s.sendall(f"{t} {text}\r\n".encode())
        self.read_until(f"{t} OK".encode())

    def round(self):
        self.command(f'SELECT "{FOLDER}"')
        self.command(f"FETCH {COUNT - LIMIT + 1}:{COUNT} {ITEMS}")


def timed(fn):
    fn()  # warm: connection, login, indexes
    times = []
    for _ in range(ROUNDS):
        t = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t)
    return statistics.median(times)


def main():
    seed()
    inv = subprocess.Popen([invoke_exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True, bufsize=1)
    line = json.dumps({"cmd": "imap_fetch_messages", "args": {
        "config": {"host": "localhost", "port": PORT, "username": USER, "password": PASSWORD},
        "folder": FOLDER, "limit": LIMIT}}) + "\n"

    def ostrel_round():
        inv.stdin.write(line)
        inv.stdin.flush()
        out = json.loads(inv.stdout.readline())
        assert out["ok"] and len(out["value"]) == LIMIT, out.get("error")

    conn = imaplib.IMAP4_SSL("localhost", PORT, ssl_context=CTX)
    conn.login(USER, PASSWORD)
    floor = Floor()

    print("seeded; timing", file=sys.stderr, flush=True)
    t_ostrel = timed(ostrel_round)
    t_python = timed(lambda: python_round(conn))
    t_floor = timed(floor.round)
    with open(f"/proc/{inv.pid}/status") as f:
        ostrel_rss = next(int(l.split()[1]) for l in f if l.startswith("VmHWM"))
    inv.stdin.close()
    inv.wait(timeout=30)
    python_rss = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss

    print(f"{LIMIT} newest of {COUNT} over TLS, median of {ROUNDS} rounds")
    print(f"  ostrel-invoke  {t_ostrel * 1000:8.1f} ms   peak RSS {ostrel_rss / 1024:6.1f} MiB")
    print(f"  python baseline{t_python * 1000:8.1f} ms   peak RSS {python_rss / 1024:6.1f} MiB "
          "(the floor's socket shares this process)")
    print(f"  floor (no parse){t_floor * 1000:7.1f} ms")
    print(f"  python / ostrel = {t_python / t_ostrel:.2f}x   (target >= 2)")
    print(f"  ostrel / floor  = {t_ostrel / t_floor:.2f}x   (target <= 1.3)")


main()
