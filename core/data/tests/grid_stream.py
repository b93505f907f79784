#!/usr/bin/env python3
"""Decodes a data-grid stream file on its own (struct and zlib only) and
prints what it holds as JSON, so the C++ test can check the bytes against an
independent reader.  Usage: grid_stream.py FILE"""
import json
import struct
import sys
import zlib


def packed_number(buf, pos):
    word, shift = 0, 0
    for k in range(5):
        b = buf[pos + k]
        word |= (b & 0x7F) << shift
        shift += 7
        if b & 0x80:
            decimals, negative, magnitude = word & 3, word & 4, word >> 3
            value = magnitude / (10 ** decimals)
            return (-value if negative else value), pos + k + 1
    raise ValueError("packed number without end byte")


def packed_string(buf, pos):
    length, pos = packed_number(buf, pos)
    length = int(length)
    return buf[pos:pos + length].decode("latin-1"), pos + length


def word_or_long(buf, pos):
    (short,) = struct.unpack_from("<H", buf, pos)
    if short != 0xFFFF:
        return short, pos + 2, "word"
    (long_,) = struct.unpack_from("<i", buf, pos + 2)
    return long_, pos + 6, "long"


def main():
    data = open(sys.argv[1], "rb").read()
    magic, flag, size1, size2 = struct.unpack_from("<4siqq", data, 0)
    assert magic == b"QCMP", magic
    assert size1 == size2
    body = zlib.decompress(data[24:]) if flag == -1 else data[24:24 + size1]
    assert len(body) == size1, (len(body), size1)
    if flag == 0:
        assert len(data) == 24 + size1, "stored block has trailing bytes"
    out = {"flag": flag, "size": size1, "body_hex": body.hex() if len(body) < 512 else ""}
    pos = 0
    out["name"], pos = packed_string(body, pos)
    out["null"], pos = packed_string(body, pos)
    columns, rows = struct.unpack_from("<ii", body, pos)
    pos += 8
    out["columns"] = []
    for _ in range(columns):
        table, pos = packed_string(body, pos)
        field, pos = packed_string(body, pos)
        dtype, kind = struct.unpack_from("<BB", body, pos)
        pos += 2
        out["columns"].append([table, field, dtype, kind])
    out["rows"] = []
    out["row_length_forms"] = []
    for _ in range(rows):
        length, pos, form = word_or_long(body, pos)
        out["rows"].append(body[pos:pos + length].decode("latin-1"))
        out["row_length_forms"].append(form)
        pos += length
    (out["key_count"],) = struct.unpack_from("<i", body, pos)
    pos += 4
    assert pos == len(body), "bytes left after the key count"
    # Only the short rows go into the JSON in full.
    out["rows"] = [r if len(r) < 200 else "len:%d" % len(r) for r in out["rows"]]
    print(json.dumps(out, sort_keys=True))


if __name__ == "__main__":
    main()
