"""A loopback HTTPS server for the update download tests.

  https_server.py ROOT CERT KEY PORT_FILE

GET /files/NAME          the file ROOT/NAME with its Content-Length
GET /nolength/NAME       the same bytes without a length, ended by closing the connection
GET /announce/N          announces N bytes, sends none and closes
GET /status/CODE         that status with a short body
GET /redirect?to=URL     302 to URL
GET /stall               announces 10 bytes, sends 5 and waits
GET /loop                302 to itself
GET /agents              the User-Agent of every request so far, one a line
"""
import http.server
import os
import ssl
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        pass

    def send_file(self, name, with_length):
        path = os.path.join(self.server.root, os.path.basename(name))
        if not os.path.isfile(path):
            return self.send_status(404)
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if with_length:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def send_status(self, code):
        body = b"status page"
        self.send_response(code)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/", 1)
        head, rest = parts[0], parts[1] if len(parts) > 1 else ""
        self.server.agents.append(self.headers.get("User-Agent", ""))
        if head == "files":
            self.send_file(rest, True)
        elif head == "nolength":
            self.send_file(rest, False)
        elif head == "announce":
            self.send_response(200)
            self.send_header("Content-Length", rest)
            self.end_headers()
        elif head == "status":
            self.send_status(int(rest))
        elif head in ("redirect", "loop"):
            target = urllib.parse.parse_qs(url.query)["to"][0] if head == "redirect" else "/loop"
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif head == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.write(b"12345")
            self.wfile.flush()
            time.sleep(5)
        elif head == "agents":
            body = "\n".join(self.server.agents).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_status(404)


def main():
    root, cert, key, port_file = sys.argv[1:5]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = root
    server.agents = []
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
