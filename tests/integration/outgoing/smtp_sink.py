"""An SMTP sink on loopback for the integration tests, on aiosmtpd.

Usage: smtp_sink.py MODE CERT KEY OUTDIR   (MODE: ssl or starttls)
Prints its port on the first line of standard output. Accepts AUTH PLAIN and LOGIN for the
user "sender" with the password "s3cret" (only over TLS), refuses recipients whose address
starts with "refuse", and stores each accepted message in OUTDIR as N.eml (the bytes received)
and N.json (the envelope)."""
import json
import os
import signal
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, cert, key, outdir = sys.argv[1:5]


class Sink:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refuse"):
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        n = Sink.count
        with open(os.path.join(outdir, f"{n}.eml"), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(outdir, f"{n}.json"), "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "options": envelope.mail_options}, f)
        return f"250 2.0.0 Ok: queued as Q{n}"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"sender" \
        and auth_data.password == b"s3cret"
    if ok:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False,
                      message="535 5.7.8 Authentication credentials invalid")


ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()

common = dict(hostname="127.0.0.1", port=port, authenticator=authenticator,
              decode_data=False, server_hostname="sink.test")
if mode == "ssl":
    controller = Controller(Sink(), ssl_context=ctx, auth_require_tls=False, **common)
else:
    controller = Controller(Sink(), tls_context=ctx, require_starttls=True, **common)
controller.start()
print(port, flush=True)
stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
stop.wait()
controller.stop()
