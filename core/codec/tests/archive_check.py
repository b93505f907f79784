#!/usr/bin/env python3
"""Reads an archive with Python's struct and zlib alone, checks its layout,
and decrypts encrypted entries with the openssl command.

    archive_check.py ARCHIVE OUTDIR [PASSWORD]

Prints one line per entry (tab-separated: name, method, original size, size
after the run-length step, stored size, offset, CRC-32 in hex, encrypted
flag, file time, attributes) and writes entry i's bytes to OUTDIR/i.
Exits with 1 and a message on the first fault.
"""
import hashlib
import os
import struct
import subprocess
import sys
import zlib


def fail(msg):
    print("FAULT: " + msg)
    sys.exit(1)


def openssl(args, data):
    r = subprocess.run(["openssl", "enc"] + args, input=data, capture_output=True)
    if r.returncode != 0:
        fail("openssl: " + r.stderr.decode(errors="replace"))
    return r.stdout


def decrypt(data, password):
    key = hashlib.sha256(password.encode("latin-1")).hexdigest()
    ecb = ["-aes-256-ecb", "-K", key, "-nopad"]
    iv = openssl(ecb, bytes(16))
    whole = len(data) // 16 * 16
    plain = b""
    if whole:
        plain = openssl(["-d", "-aes-256-cbc", "-K", key, "-iv", iv.hex(), "-nopad"], data[:whole])
    tail = data[whole:]
    if tail:
        last = data[whole - 16:whole] if whole else iv
        pad = openssl(ecb, last)
        plain += bytes(a ^ b for a, b in zip(tail, pad))
    return plain


def unspis(data, expected_size):
    if len(data) < 22 or data[:5] != b"SPIS\x1a":
        return data
    method, size, kind, checksum = struct.unpack_from("<3siBI", data, 5)
    if kind != 0 or method not in (b"RLE", b"NON"):
        fail("bad SPIS header")
    body = data[21:]
    if method == b"NON":
        out = bytearray(body)
    else:
        out = bytearray()
        prev = 0
        i = 0
        while i < len(body):
            c = body[i]
            i += 1
            if c == 0x94:
                n = body[i]
                i += 1
                if n == 0:
                    out.append(0x94)
                else:
                    out += bytes([prev]) * (n - 1)
            else:
                out.append(c)
            prev = c
    if size != len(out) or size != expected_size:
        fail("SPIS size %d, expanded %d, entry %d" % (size, len(out), expected_size))
    if sum(out) % 2**32 != checksum:
        fail("SPIS checksum")
    return bytes(out)


def main():
    path, outdir = sys.argv[1], sys.argv[2]
    password = sys.argv[3] if len(sys.argv) > 3 else ""
    data = open(path, "rb").read()
    if data[:4] != b"RVBK" or struct.unpack_from("<i", data, 4)[0] != 1:
        fail("magic or version")
    (dlen,) = struct.unpack_from("<q", data, len(data) - 8)
    pos = len(data) - 8 - dlen
    data_end = pos
    expected_offset = 8
    index = 0
    while pos < len(data) - 8:
        tag, version, method, nlen = struct.unpack_from("<4sBBH", data, pos)
        if tag != b"FHDR" or version != 1:
            fail("record tag or version")
        name = data[pos + 8:pos + 8 + nlen].decode("latin-1")
        orig, packed, stored, offset, crc, ftime, attrs, enc = struct.unpack_from("<qqqqIQiB", data, pos + 8 + nlen)
        pos += 57 + nlen
        if offset != expected_offset or data[offset:offset + 4] != b"DATA":
            fail("entry %s: offset %d, expected %d" % (name, offset, expected_offset))
        expected_offset = offset + 4 + stored
        body = data[offset + 4:offset + 4 + stored]
        if enc not in (0, 255):
            fail("encrypted flag %d" % enc)
        if enc:
            plain = decrypt(body, password)
            if plain == body and stored:
                fail("encrypted body equals the plain one")
            body = plain
        if zlib.crc32(body) != crc:
            fail("entry %s: CRC" % name)
        if method != 0:
            body = zlib.decompress(body)
        if len(body) != packed:
            fail("entry %s: size after the run-length step" % name)
        if method == 1:
            body = unspis(body, orig)
        elif packed != orig:
            fail("entry %s: sizes differ without the run-length step" % name)
        if len(body) != orig:
            fail("entry %s: original size" % name)
        with open(os.path.join(outdir, str(index)), "wb") as f:
            f.write(body)
        print("\t".join(str(v) for v in (name, method, orig, packed, stored, offset, "%08x" % crc, enc, ftime, attrs)))
        index += 1
    if pos != len(data) - 8 or expected_offset != data_end:
        fail("directory does not fill the end of the archive")


main()
