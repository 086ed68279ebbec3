#!/usr/bin/python3
"""Building and sending a message with a 10 MB attachment to aiosmtpd on loopback: ostrel-invoke
smtp_send against Python's smtplib + email doing the same. Prints times, the ratio and peak memory.

Usage: bench/smtp_send_bench.py [PATH-TO-OSTREL-INVOKE] [RUNS]"""
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

tool = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/ostrel-invoke")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3


class Discard:
    async def handle_DATA(self, server, session, envelope):
        return "250 OK"


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


port = free_port()
controller = Controller(Discard(), hostname="127.0.0.1", port=port, auth_require_tls=False,
                        authenticator=lambda *a: AuthResult(success=True), decode_data=False)
controller.start()

work = tempfile.mkdtemp()
attachment = os.path.join(work, "report.bin")
with open(attachment, "wb") as f:
    f.write(os.urandom(10 * 1024 * 1024))

config = {"host": "127.0.0.1", "port": port, "username": "u", "password": "p",
          "security": "none"}
message = {"from": "a@example.org", "to": ["b@example.org"], "subject": "Report",
           "text": "See the attachment.",
           "attachments": [{"filename": "report.bin", "path": attachment}]}

PYTHON_SEND = f"""
import smtplib
from email.message import EmailMessage
m = EmailMessage()
m["From"] = "a@example.org"; m["To"] = "b@example.org"; m["Subject"] = "Report"
m.set_content("See the attachment.")
m.add_attachment(open({attachment!r}, "rb").read(), maintype="application",
                 subtype="octet-stream", filename="report.bin")
with smtplib.SMTP("127.0.0.1", {port}) as s:
    s.login("u", "p")
    s.send_message(m)
"""


def timed(cmd):
    """Wall time and the process's own peak resident memory in KiB."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd[0]} failed with status {status}")
    return elapsed, usage.ru_maxrss


ostrel_args = json.dumps({"config": config, "message": message, "saveToSent": None})
ours = [timed([tool, "smtp_send", ostrel_args]) for _ in range(runs)]
ours_peak = max(m for _, m in ours)
theirs = [timed(["/usr/bin/python3", "-c", PYTHON_SEND]) for _ in range(runs)]
theirs_peak = max(m for _, m in theirs)
controller.stop()

t_ours = statistics.median(t for t, _ in ours)
t_theirs = statistics.median(t for t, _ in theirs)
print(f"ostrel-invoke smtp_send: {t_ours * 1000:.0f} ms, peak {ours_peak / 1024:.1f} MiB")
print(f"python smtplib + email:  {t_theirs * 1000:.0f} ms, peak {theirs_peak / 1024:.1f} MiB")
print(f"ratio ostrel / python: {t_ours / t_theirs:.2f} (target <= 1.0)")
