#!/usr/bin/env python3
"""unsubscribe_one_click through ostrel-invoke against a loopback HTTP server.

usage: unsubscribe_one_click_test.py OSTREL_INVOKE
"""
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

requests = []


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        requests.append({"method": "POST", "path": self.path,
                         "content_type": self.headers.get("Content-Type"), "body": body})
        self.answer()

    def do_GET(self):
        requests.append({"method": "GET", "path": self.path})
        self.answer()

    def answer(self):
        if self.path == "/ok":
            self.send_response(202)
            self.send_header("Content-Length", "4")
            self.end_headers()
            self.wfile.write(b"done")
        elif self.path == "/latin":
            body = "Méthode refusée".encode("latin-1")
            self.send_response(405)
            self.send_header("Content-Type", "text/plain; charset=ISO-8859-1")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif self.path == "/teapot":
            self.send_response(599)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/to-ok":
            self.send_response(307)
            self.send_header("Location", "/ok")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/to-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.send_header("Content-Length", "0")
            self.end_headers()
        else:
            self.send_response(404)
            self.end_headers()


def invoke(exe, url, cwd):
    p = subprocess.run([exe, "unsubscribe_one_click", json.dumps({"url": url})],
                       capture_output=True, text=True, timeout=90, cwd=cwd)
    return p.returncode, p.stdout.rstrip("\n")


def main():
    exe = os.path.abspath(sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d" % server.server_address[1]
    failures = []

    def check(name, got, want):
        if got != want:
            failures.append("%s: got %r, want %r" % (name, got, want))

    with tempfile.TemporaryDirectory() as cwd:
        check("2xx", invoke(exe, base + "/ok", cwd), (0, "null"))
        r = requests[-1]
        check("method", r["method"], "POST")
        check("content type", r["content_type"], "application/x-www-form-urlencoded")
        check("body", r["body"], b"List-Unsubscribe=One-Click")

        check("405", invoke(exe, base + "/latin", cwd),
              (1, "config: unsubscribe one-click: 405 Method Not Allowed: Méthode refusée"))
        check("unknown", invoke(exe, base + "/teapot", cwd),
              (1, "config: unsubscribe one-click: 599 <unknown status code>: "))
        check("404", invoke(exe, base + "/nothing", cwd),
              (1, "config: unsubscribe one-click: 404 Not Found: "))

        before = len(requests)
        check("307 keeps POST", invoke(exe, base + "/to-ok", cwd), (0, "null"))
        check("redirected request", [(q["method"], q["path"]) for q in requests[before:]],
              [("POST", "/to-ok"), ("POST", "/ok")])

        code, out = invoke(exe, "file:///etc/hostname", cwd)
        check("file url refused", (code, out.startswith("http: ")), (1, True))
        code, out = invoke(exe, base + "/to-file", cwd)
        check("redirect to file refused", (code, out.startswith("http: ")), (1, True))
        code, out = invoke(exe, "not a url", cwd)
        check("bad url", (code, out.startswith("http: ")), (1, True))

    server.shutdown()
    for f in failures:
        print("FAIL", f)
    print("ok" if not failures else "%d failures" % len(failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
