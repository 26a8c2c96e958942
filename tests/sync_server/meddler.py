"""A proxy in front of a contacts server for the tests of qln sync: it passes
every request on, but the first time a card is to be changed under a
condition (a PUT with If-Match), it first changes that card on the server
itself, as another device would a moment before: the server then answers
the write with 412.

    meddler.py SERVER_URL   prints the port it listens on (127.0.0.1), then serves
"""

import http.client
import http.server
import sys
import urllib.parse

target = urllib.parse.urlsplit(sys.argv[1])
meddled = False


def forward(method, path, headers, body):
    conn = http.client.HTTPConnection(target.hostname, target.port, timeout=60)
    conn.request(method, path, body, headers)
    response = conn.getresponse()
    return response.status, response.getheaders(), response.read()


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def relay(self):
        global meddled
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else None
        headers = {k: v for k, v in self.headers.items() if k.lower() != "host"}
        if self.command == "PUT" and "If-Match" in self.headers and not meddled:
            meddled = True
            auth = {k: v for k, v in headers.items() if k.lower() == "authorization"}
            _, _, card = forward("GET", self.path, auth, None)
            card = card.replace(b"END:VCARD", b"NOTE:from the phone\r\nEND:VCARD")
            forward("PUT", self.path, dict(auth, **{"Content-Type": "text/vcard"}), card)
        status, reply_headers, data = forward(self.command, self.path, headers, body)
        self.send_response(status)
        for k, v in reply_headers:
            if k.lower() not in ("content-length", "transfer-encoding", "connection", "date",
                                 "server"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = relay

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
print(server.server_address[1], flush=True)
server.serve_forever()
