#!/usr/bin/env python3
"""Decodes a stream of table definitions (a list count, then each table's
caption, keys, version words and field definitions) with struct alone and
prints one line per item, so the C++ test checks the bytes against a reader
of its own.  Usage: fielddef_stream.py FILE"""
import struct
import sys


class Reader:
    def __init__(self, buf):
        self.buf, self.pos = buf, 0

    def take(self, fmt):
        (value,) = struct.unpack_from("<" + fmt, self.buf, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return value

    def packed(self):
        # A packed count: 7 bits a byte, low first, the last byte's top bit
        # set; the low three bits of the number are decimals and sign.
        word, shift = 0, 0
        while True:
            b = self.buf[self.pos]
            self.pos += 1
            word |= (b & 0x7F) << shift
            shift += 7
            if b & 0x80:
                break
        assert word & 7 == 0, "a length with decimals or a sign"
        length = word >> 3
        text = self.buf[self.pos:self.pos + length].decode("latin-1")
        self.pos += length
        return text

    def word(self):
        length = self.take("H")
        if length == 0xFFFF:
            length = self.take("i")
        text = self.buf[self.pos:self.pos + length].decode("latin-1")
        self.pos += length
        return text


def main():
    r = Reader(open(sys.argv[1], "rb").read())
    for _ in range(r.take("i")):
        caption = r.packed()
        keys = [r.packed() for _ in range(r.take("i"))]
        date, time = r.take("H"), r.take("H")
        print("list|%s|%s|%d|%d" % (caption, ";".join(keys), date, time))
        for _ in range(r.take("i")):
            table, source, field, old = r.packed(), r.packed(), r.packed(), r.packed()
            dtype, size, default = r.take("B"), r.take("i"), r.word()
            print("def|%s|%s|%s|%s|%d|%d|%s" % (table, source, field, old, dtype, size, default))
    assert r.pos == len(r.buf), "%d bytes left over" % (len(r.buf) - r.pos)


main()
