"""An address book that keeps nothing, for the memory benchmark of qln sync:
it answers as an empty CardDAV collection with sync-collection does, and
takes every PUT at once, so that a sync of a large list measures the sync and
not the server.

    sinkserver.py   prints the port it listens on (127.0.0.1), then serves
"""

import http.server
import itertools
import sys

BOOK = "/book/"
counter = itertools.count()

PROPS = ('<?xml version="1.0" encoding="utf-8"?>\n'
         '<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">'
         '<response><href>' + BOOK + '</href><propstat><prop>'
         '<resourcetype><collection/><C:addressbook/></resourcetype>'
         '<displayname>Sink</displayname>'
         '<supported-report-set><supported-report><report><sync-collection/></report>'
         '</supported-report></supported-report-set>'
         '</prop><status>HTTP/1.1 200 OK</status></propstat></response></multistatus>')

CHANGES = ('<?xml version="1.0" encoding="utf-8"?>\n'
           '<multistatus xmlns="DAV:"><sync-token>sink</sync-token></multistatus>')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def answer(self, status, text=b"", extra=()):
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def do_PROPFIND(self):
        self.body()
        self.answer(207, PROPS.encode(), [("Content-Type", "application/xml")])

    def do_REPORT(self):
        self.body()
        self.answer(207, CHANGES.encode(), [("Content-Type", "application/xml")])

    def do_PUT(self):
        self.body()
        self.answer(201, b"", [("ETag", '"%d"' % next(counter))])

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
