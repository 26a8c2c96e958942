"""Another device's view of an address book, for the tests of qln sync: it
reads and writes cards straight over WebDAV with Python's own HTTP client.

    davtool.py cards URL               prints every card: a line "href etag",
                                       the card, and a line "."
    davtool.py count URL               prints how many cards there are
    davtool.py put URL HREF FILE       puts the card in FILE at HREF
    davtool.py delete URL HREF         removes the card at HREF

The user name comes from DAV_USER and the password from the file named by
DAV_PASSWORD_FILE, never from the command line.
"""

import base64
import http.client
import os
import sys
import urllib.parse
import xml.etree.ElementTree as ET


def connect(url):
    parts = urllib.parse.urlsplit(url)
    return http.client.HTTPConnection(parts.hostname, parts.port, timeout=60), parts.path


def headers(extra=None):
    h = dict(extra or {})
    user = os.environ.get("DAV_USER")
    if user:
        with open(os.environ["DAV_PASSWORD_FILE"], encoding="utf-8") as f:
            password = f.read().strip()
        token = base64.b64encode((user + ":" + password).encode()).decode()
        h["Authorization"] = "Basic " + token
    return h


def request(url, method, path, body=None, extra=None):
    conn, _ = connect(url)
    conn.request(method, path, body, headers(extra))
    response = conn.getresponse()
    data = response.read()
    if response.status >= 300:
        sys.exit(method + " " + path + " answered " + str(response.status))
    return response, data


def listing(url):
    """The href and ETag of every card."""
    _, base = connect(url)
    body = ('<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/>'
            '<resourcetype/></prop></propfind>')
    _, data = request(url, "PROPFIND", base, body,
                      {"Depth": "1", "Content-Type": "application/xml"})
    for response in ET.fromstring(data).findall("{DAV:}response"):
        href = response.findtext("{DAV:}href")
        if href.rstrip("/") != base.rstrip("/"):
            yield href, response.findtext(".//{DAV:}getetag") or ""


def cards(url):
    out = []
    for href, etag in listing(url):
        _, card = request(url, "GET", href)
        out.append(href + " " + etag + "\n" + card.decode("utf-8").replace("\r\n", "\n")
                   + ".\n")
    sys.stdout.write("".join(sorted(out)))


def main():
    command, url = sys.argv[1], sys.argv[2]
    if command == "cards":
        cards(url)
    elif command == "count":
        print(len(list(listing(url))))
    elif command == "put":
        with open(sys.argv[4], "rb") as f:
            request(url, "PUT", sys.argv[3], f.read(), {"Content-Type": "text/vcard"})
    elif command == "delete":
        request(url, "DELETE", sys.argv[3])


if __name__ == "__main__":
    main()
