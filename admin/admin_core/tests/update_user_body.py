"""Independent reader of the Update User request body (1067).

Input: a file holding the body as hex.  The layout is written from the
request table and the users record, not from the port's code: the name the
server knows, then the record (version, name, password, seven flags, the
contact fields, an optional URGT chunk of UDBR entries, the group flag and
the group).  Prints one line per field; the whole body must be used.
"""
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../engine/clientport/tests"))
from request_bodies import ps  # noqa: E402


def strings(buf, pos):
    (count,) = struct.unpack_from("<i", buf, pos)
    pos += 4
    out = []
    for _ in range(count):
        s, pos = ps(buf, pos)
        out.append(s)
    return out, pos


def include_exclude(buf, pos):
    mode, count = struct.unpack_from("<Bi", buf, pos)
    pos += 5
    items = []
    for _ in range(count):
        length = buf[pos]
        items.append(buf[pos + 1:pos + 1 + length].decode("latin-1"))
        pos += 1 + length
    return "%d[%s]" % (mode, ",".join(items)), pos


def database_entry(buf, out):
    pos = 0
    name, pos = ps(buf, pos)
    access = buf[pos]
    pos += 1
    if buf[pos:pos + 4] == b"OBRV":
        _, pos = strings(buf, pos + 4)
    lists = []
    for _ in range(3):
        text, pos = include_exclude(buf, pos)
        lists.append(text)
    if buf[pos:pos + 4] == b"DELS":
        _, pos = strings(buf, pos + 4)
    if pos != len(buf):
        raise ValueError("UDBR entry of %s has %d bytes left" % (name, len(buf) - pos))
    out.append("db %s access %d view %s edit %s pictures %s" % (name, access, *lists))


def main():
    body = bytes.fromhex(open(sys.argv[1]).read().strip())
    out = []
    pos = 0
    known, pos = ps(body, pos)
    out.append("known " + known)
    (version,) = struct.unpack_from("<i", body, pos)
    pos += 4
    out.append("version %d" % version)
    for field in ("name", "password"):
        value, pos = ps(body, pos)
        out.append("%s %s" % (field, value))
    flags = body[pos:pos + 7]
    pos += 7
    out.append("flags " + "".join(str(b) for b in flags))
    for field in ("fullname", "company", "telephone", "email"):
        value, pos = ps(body, pos)
        out.append("%s %s" % (field, value))
    if body[pos:pos + 4] == b"URGT":
        (size,) = struct.unpack_from("<i", body, pos + 4)
        chunk = body[pos + 8:pos + 8 + size]
        pos += 8 + size
        cpos = 0
        while cpos < len(chunk):
            tag = chunk[cpos:cpos + 4]
            (esize,) = struct.unpack_from("<i", chunk, cpos + 4)
            if tag == b"UDBR":
                database_entry(chunk[cpos + 8:cpos + 8 + esize], out)
            cpos += 8 + esize
    out.append("isgroup %d" % body[pos])
    pos += 1
    group, pos = ps(body, pos)
    out.append("group " + group)
    if pos != len(body):
        raise ValueError("%d bytes left in the body" % (len(body) - pos))
    print("\n".join(out))


if __name__ == "__main__":
    main()
