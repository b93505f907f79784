#!/usr/bin/env python3
"""Decodes one binary record file of the data model on its own (struct and
zlib only) and prints what it holds as JSON, so the C++ tests can check the
bytes against an independent reader.  Every decoder insists that no byte is
left over.  Usage: record_streams.py KIND FILE, KIND one of pnfo, categories,
rates, products, addresses."""
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_stream import packed_string  # noqa: E402


class Reader:
    def __init__(self, buf):
        self.buf, self.pos = buf, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.buf, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values[0] if len(values) == 1 else values

    def packed(self):
        text, self.pos = packed_string(self.buf, self.pos)
        return text

    def word(self):
        length = self.take("H")
        if length == 0xFFFF:
            length = self.take("i")
        text = self.buf[self.pos:self.pos + length].decode("latin-1")
        self.pos += length
        return text

    def guid(self):
        d1, d2, d3 = self.take("IHH")
        d4 = self.buf[self.pos:self.pos + 8].hex().upper()
        self.pos += 8
        return "{%08X-%04X-%04X-%s-%s}" % (d1, d2, d3, d4[:4], d4[4:])

    def end(self):
        assert self.pos == len(self.buf), "%d bytes left over" % (len(self.buf) - self.pos)


def pnfo(r):
    tag = r.buf[0:4].decode("latin-1")
    r.pos = 4
    out = {"tag": tag}
    for name in ("table", "model", "dash", "root", "relative", "field"):
        out[name] = r.packed()
    out["filetime"] = r.take("Q")
    out["step"] = r.take("i")
    out["reserved"] = r.packed()
    return out


def categories(r):
    count, stamp = r.take("id")
    items = [[r.guid(), r.packed(), r.take("B")] for _ in range(count)]
    return {"count": count, "stamp": stamp, "items": items}


def rates(r):
    count, stamp = r.take("id")
    items = [[r.packed(), r.packed(), r.take("d")] for _ in range(count)]
    return {"count": count, "stamp": stamp, "items": items}


def products(r):
    magic, flag, size1, size2 = r.take("4siqq")
    assert magic == b"QCMP" and size1 == size2, (magic, size1, size2)
    body = zlib.decompress(r.buf[24:]) if flag == -1 else r.buf[24:]
    assert len(body) == size1, (len(body), size1)
    r.pos = len(r.buf)
    b = Reader(body)
    count, stamp = b.take("id")
    items = []
    for _ in range(count):
        model, dash, name, category = b.packed(), b.packed(), b.packed(), b.packed()
        status = b.take("i")
        author = b.packed()
        revised, quoted = b.take("dd")
        batch = b.packed()
        active, master, rates_review = b.take("BBB")
        colour = b.take("I")
        brand = b.packed()
        items.append([model, dash, name, category, status, author, revised, quoted, batch,
                      active, master, rates_review, colour, brand])
    b.end()
    return {"flag": flag, "size": size1, "count": count, "stamp": stamp,
            "items": items if count <= 4 else len(items)}


def address(r):
    out = {"id": r.guid(), "parent": r.guid()}
    out["stamp"], out["active"], out["kind"] = r.take("dBB")
    version, count = r.take("ii")
    out["fields_version"] = version
    out["fields"] = []
    for _ in range(count):
        caption, field = r.word(), r.word()
        max_length = r.take("i")
        out["fields"].append([caption, field, max_length, r.word(), r.word()])
    return out


def addresses(r):
    version, stamp, names = r.take("idB")
    out = {"version": version, "stamp": stamp, "names": [r.packed() for _ in range(names)]}
    count = r.take("i")
    out["items"] = [address(r) for _ in range(count)]
    return out


def main():
    kind, path = sys.argv[1], sys.argv[2]
    reader = Reader(open(path, "rb").read())
    out = globals()[kind](reader)
    reader.end()
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
