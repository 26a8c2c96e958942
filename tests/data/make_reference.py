#!/usr/bin/env python3
"""Writes the reference files of tests/data from the file formats alone.

Nothing of the program is used: the list file is laid out byte by byte from
the format's tables (a 2066-byte head, 382-byte records, the eight field
masks, the letter-index rule), the catalogue and the preferences line by line.
The files were made once with

    python3 tests/data/make_reference.py tests/data

and are checked in; the tests compare the program's reads and writes with
them. Never make them again to let a failing test pass: a difference is a
change of a format that every existing file would feel.
"""
import os
import struct
import sys

# The list file format.
HEAD = 2066
RECORD = 382
# Field widths in record order, and the one-byte mask of each field.
FIELDS = [("name", 40), ("type", 40), ("phone", 20), ("fax", 20),
          ("address", 80), ("website", 40), ("email", 40), ("notes", 100)]
MASKS = [0xA5, 0x3C, 0x5A, 0xC3, 0x96, 0x69, 0x4B, 0xD2]


def pad_or_cut(text, width):
    return text[:width].ljust(width, b" ")


def record(values, marker):
    """The stored record: every field padded or cut, masked; then the marker
    byte and a 0 byte, as they are."""
    out = bytearray()
    for (name, width), mask, value in zip(FIELDS, MASKS, values):
        out += bytes(b ^ mask for b in pad_or_cut(value, width))
    out += bytes([marker, 0])
    assert len(out) == RECORD
    return bytes(out)


def letter_index(first_bytes):
    """The rule of the index rebuild, step by step: a run starts where the
    first byte differs from the one before; names that begin with a space
    before any other byte start no run."""
    first = [-1] * 256
    last = [-1] * 256
    prev = None  # the initial one-space text: no run open
    prev_byte = 0x20
    for a, b in enumerate(first_bytes):
        if b != prev_byte:
            first[b] = a
            if prev is not None:
                last[prev_byte] = a - 1
            prev = b
            prev_byte = b
    if first_bytes:
        last[first_bytes[-1]] = len(first_bytes) - 1
    return first, last


def list_file(listings, tail):
    first, last = letter_index([pad_or_cut(values[0], 40)[0] for values, _ in listings])
    head = struct.pack("<ii", 1, HEAD) + b"0" * 10
    for c in range(256):
        head += struct.pack("<ii", first[c], last[c])
    assert len(head) == HEAD
    return head + b"".join(record(values, marker) for values, marker in listings) + tail


def cp(text):
    return text.encode("cp1252")


def listing(name, type_="", phone="", fax="", address="", website="", email="", notes="",
            marker=1):
    return ([cp(v) for v in (name, type_, phone, fax, address, website, email, notes)], marker)


ADAMS = listing("ADAMS", "RESIDENCE", "(555) 010-0100", "(555) 010-0101",
                "12 Elm Road\r\nSpringfield", "www.adams.example", "adams@example.com",
                "Front door code 1234")
BAKER = listing("BAKER", "BAKERY", "555-0102", address="1 High St\r\nSpringfield")
BAKER_EDITED = listing("BAKER", phone="555-0103", notes="the other Baker", marker=2)
BERANGER = listing("B\u00c9RANGER", "CAF\u00c9", "555-0104",
                   address="3 Rue de l'\u00c9glise\r\nQu\u00e9bec", notes="caf\u00e9 cr\u00e8me")
# 48 characters: stored as its first 40.
CLARKSON = listing("CLARKSON-WORTHINGTON-SMYTHE & ASSOCIATES LIMITED", "SOLICITORS",
                   "555-0105", website="clarkson.example")
OBRIEN = listing("O'BRIEN, SEAN", "PUB", "555-0106", email="sean@obrien.example",
                 notes='the "Harp"')
ZED = listing("ZED")
ANGSTROM = listing("\u00c5NGSTR\u00d6M", phone="555-0107")
# A piece shorter than a record after the last one: no record, kept at the end.
TAIL = b"\x00\x01 a piece shorter than a record \xff"

# What the tests write, in the order the format's rules give them.
ADDED = listing("BAKER", phone="555-0199")  # before the equal names
YOUNG = listing("YOUNG", "RESIDENCE", "555-0108", marker=2)  # replaces ADAMS
OBRIEN_REWRITTEN = listing("O'BRIEN, SEAN", "PUB", "555-0116", email="sean@obrien.example",
                           notes='the "Harp"', marker=2)

REFERENCE = [ADAMS, BAKER, BAKER_EDITED, BERANGER, CLARKSON, OBRIEN, ZED, ANGSTROM]
LISTS = {
    "reference.qln": REFERENCE,
    "reference-added.qln": [ADAMS, ADDED, BAKER, BAKER_EDITED, BERANGER, CLARKSON, OBRIEN, ZED,
                            ANGSTROM],
    "reference-deleted.qln": [ADAMS, BAKER, BAKER_EDITED, CLARKSON, OBRIEN, ZED, ANGSTROM],
    "reference-replaced.qln": [BAKER, BAKER_EDITED, BERANGER, CLARKSON, OBRIEN, YOUNG, ZED,
                               ANGSTROM],
    "reference-rewritten.qln": [ADAMS, BAKER, BAKER_EDITED, BERANGER, CLARKSON, OBRIEN_REWRITTEN,
                                ZED, ANGSTROM],
}


def csv_field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def export(listings):
    """Every listing as a CSV row in UTF-8: each field as it reads back,
    trimmed of bytes of value 32 or less at both ends."""
    rows = [",".join(name for name, _ in FIELDS)]
    for values, _ in listings:
        fields = []
        for (name, width), value in zip(FIELDS, values):
            stored = pad_or_cut(value, width)
            text = stored.decode("cp1252").strip("".join(chr(c) for c in range(33)))
            fields.append(csv_field(text))
        rows.append(",".join(fields))
    return ("\r\n".join(rows) + "\r\n").encode("utf-8")


def text_lines(lines):
    return b"".join(cp(line) + b"\r\n" for line in lines)


CATALOGUE = ["Home", "/home/user/lists/home.qln",
             "Work & Friends", "/srv/shared/lists/work.qln",
             "Caf\u00e9 du Nord", "/home/user/lists/caf\u00e9.qln"]


def main(folder):
    files = {name: list_file(listings, TAIL) for name, listings in LISTS.items()}
    files["reference.csv"] = export(REFERENCE)
    files["ListDefs.dat"] = text_lines(CATALOGUE)
    files["ListDefs-appended.dat"] = text_lines(
        CATALOGUE + ["Z\u00fcrich", "/home/user/lists/z\u00fcrich.qln"])
    files["Pref.dat"] = text_lines(
        ["AUTO-CONVERT", "NO", "ESCAPEACTION", "MINIMIZE", "LOCAL DIAL", "YES"])
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
