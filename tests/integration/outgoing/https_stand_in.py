"""A loopback HTTPS stand-in for the sending service.

Usage: https_stand_in.py CERT KEY SCRIPT LOG
Prints its port on the first line of standard output. The first path segment of each request
names a case in SCRIPT (JSON: {case: {status, body, content_type, short_body, stall}}); every
request is appended to LOG as one JSON line (method, path, headers, body)."""
import http.server
import json
import socketserver
import ssl
import sys
import time

cert, key, script_path, log_path = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with open(log_path, "a") as log:
            log.write(json.dumps({
                "method": self.command,
                "path": self.path,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
            }) + "\n")
        case = json.load(open(script_path)).get(self.path.split("/")[1], {})
        if case.get("stall"):
            time.sleep(case["stall"])
            return
        payload = case.get("body", "").encode("latin-1" if case.get("latin1") else "utf-8")
        self.send_response(case.get("status", 200))
        if "content_type" in case:
            self.send_header("Content-Type", case["content_type"])
        declared = len(payload) + (100 if case.get("short_body") else 0)
        self.send_header("Content-Length", str(declared))
        self.end_headers()
        self.wfile.write(payload)
        self.wfile.flush()
        if case.get("short_body"):
            self.close_connection = True

    do_GET = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
