"""An independent reader and writer of vCards for the tests of qln: Debian's
python3-vobject.

    vcard_oracle.py make CASES OUT   writes one card a case of CASES to OUT
    vcard_oracle.py read VCF         prints the fields of every card of VCF

CASES and the output of read hold cards as lines "key hex", the hex being the
UTF-8 bytes of the value, a blank line after each card. The keys: fn, family,
given, tel (a voice number), fax, street, locality, email, url, note,
category; read prints fn, tel, fax, street, label, url, email, note and
category.
"""

import sys

import vobject


def parse_cases(path):
    cards, card = [], {}
    with open(path, encoding="ascii") as f:
        for line in f:
            line = line.strip()
            if not line:
                if card:
                    cards.append(card)
                card = {}
                continue
            key, _, value = line.partition(" ")
            card[key] = bytes.fromhex(value).decode("utf-8")
    if card:
        cards.append(card)
    return cards


def make(cases, out):
    text = ""
    for case in parse_cases(cases):
        card = vobject.vCard()
        if "fn" in case:
            card.add("fn").value = case["fn"]
        if "family" in case or "given" in case:
            card.add("n").value = vobject.vcard.Name(
                family=case.get("family", ""), given=case.get("given", ""))
        if "tel" in case:
            tel = card.add("tel")
            tel.value = case["tel"]
            tel.type_param = ["WORK", "VOICE"]
        if "fax" in case:
            fax = card.add("tel")
            fax.value = case["fax"]
            fax.type_param = ["WORK", "FAX"]
        if "street" in case or "locality" in case:
            card.add("adr").value = vobject.vcard.Address(
                street=case.get("street", ""), city=case.get("locality", ""))
        for key in ("email", "url", "note"):
            if key in case:
                card.add(key).value = case[key]
        if "category" in case:
            card.add("categories").value = [case["category"]]
        # A card of N alone is no valid vCard 3.0, but phones write them.
        text += card.serialize(validate="fn" in case)
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)


def caret_decoded(value):
    """A parameter value with the caret escapes of RFC 6868 undone, which
    vobject leaves as they stand."""
    out, i = "", 0
    while i < len(value):
        if value[i] == "^" and i + 1 < len(value) and value[i + 1] in "n^'":
            out += {"n": "\n", "^": "^", "'": '"'}[value[i + 1]]
            i += 2
        else:
            out += value[i]
            i += 1
    return out


def types(line):
    """The TYPE values of a line, and the bare ones of vCard 2.1."""
    return [t.lower() for t in line.params.get("TYPE", []) + line.singletonparams]


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    out = []
    for card in vobject.readComponents(text):
        fields = {"fn": card.fn.value}
        for tel in card.contents.get("tel", []):
            kind = "fax" if "fax" in types(tel) else "tel"
            fields.setdefault(kind, tel.value)
        if "adr" in card.contents:
            adr = card.contents["adr"][0]
            fields["street"] = adr.value.street
            if "LABEL" in adr.params:
                fields["label"] = caret_decoded(adr.params["LABEL"][0])
        for key in ("url", "email", "note"):
            if key in card.contents:
                fields[key] = card.contents[key][0].value
        if "categories" in card.contents:
            value = card.contents["categories"][0].value
            fields["category"] = value[0] if isinstance(value, list) else value
        for key, value in fields.items():
            out.append(key + " " + value.encode("utf-8").hex())
        out.append("")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        read(sys.argv[2])
