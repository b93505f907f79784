#!/usr/bin/env python3
"""Builds users files byte for byte, and reads them back, for the tests.

  users_file.py legacy OUT    a file of a "USER" chunk (oldest form) and a
                              version 3 "USR1" record with a clear password
  users_file.py dump FILE     prints one line per user record of FILE
"""
import struct
import sys


def packed_str(s: bytes) -> bytes:
    # packed number with 0 decimals holding the length: W = 8 * L
    w = 8 * len(s)
    out = bytearray()
    groups = []
    while True:
        groups.append(w & 0x7F)
        w >>= 7
        if w == 0:
            break
    for i, g in enumerate(groups):
        out.append(g | (0x80 if i == len(groups) - 1 else 0))
    return bytes(out) + s


def chunk(tag: bytes, payload: bytes) -> bytes:
    return tag + struct.pack('<i', len(payload)) + payload


def incl(mode: int, items) -> bytes:
    out = struct.pack('<Bi', mode, len(items))
    for it in items:
        out += struct.pack('<B', len(it)) + it
    return out


def legacy(out_name: str) -> None:
    old = packed_str(b'OLDIE') + packed_str(b'pw0') + b'\x01' + b''.join(
        packed_str(x) for x in (b'Old Name', b'Co', b'123', b'o@x'))
    rights = chunk(b'UDBR', packed_str(b'Garden.RV5') + b'\x01' + incl(0, [b'SheetA']) + incl(1, []) + incl(1, []))
    v3 = struct.pack('<i', 3) + packed_str(b'Member') + packed_str(b'secret') + b'\x00' + packed_str(b'Staff') + \
        b'\x00' + b'\x01\x00\x01\x01' + b'\x01' + b''.join(packed_str(x) for x in (b'', b'', b'', b'')) + \
        chunk(b'URGT', rights)
    area = chunk(b'USER', old) + chunk(b'XTRA', b'skip me') + chunk(b'USR1', v3)
    with open(out_name, 'wb') as f:
        f.write(b'ULST' + struct.pack('<i', len(area)) + area)


def read_packed(b: bytes, p: int):
    w = 0
    k = 0
    while True:
        c = b[p]
        p += 1
        w |= (c & 0x7F) << (7 * k)
        k += 1
        if c & 0x80:
            break
    n = w >> 3
    return b[p:p + n], p + n


def dump(name: str) -> None:
    b = open(name, 'rb').read()
    assert b[:4] == b'ULST', b[:4]
    (n,) = struct.unpack_from('<i', b, 4)
    p = 8
    end = 8 + n
    while p < end:
        tag = b[p:p + 4]
        (ln,) = struct.unpack_from('<i', b, p + 4)
        payload = b[p + 8:p + 8 + ln]
        p += 8 + ln
        (ver,) = struct.unpack_from('<i', payload, 0)
        nm, q = read_packed(payload, 4)
        pw, q = read_packed(payload, q)
        print(tag.decode(), ver, nm.decode('latin-1'), 'hash' if pw.startswith(b'$pbkdf2-sha256$') else
              ('empty' if not pw else 'clear'), 'URGT' if b'URGT' in payload else '-',
              'OBRV' if b'OBRV' in payload else '-')


if __name__ == '__main__':
    {'legacy': legacy, 'dump': dump}[sys.argv[1]](sys.argv[2])
