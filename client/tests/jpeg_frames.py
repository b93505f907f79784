"""Independent reader of JPEG pictures the client stores or sends.

  jpeg_frames.py file PATH      prints "WIDTHxHEIGHT" of the JPEG file
  jpeg_frames.py body HEXFILE   the hex text of a picture upload body (the
                                PNFO record, then the picture's bytes):
                                prints "RELATIVE-NAME WIDTHxHEIGHT"

The size is read from the first start-of-frame segment; anything that is
not a JPEG (no FF D8 at the start) is reported and exits 1.
"""
import os
import struct
import sys

# The packed texts are read as the request-body reader reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engine", "clientport", "tests"))
from request_bodies import ps as packed_string  # noqa: E402


def picture_record(buf):
    if buf[:4] != b"PNFO":
        raise ValueError("no PNFO tag")
    pos = 4
    texts = []
    for _ in range(6):  # table, model, dash, root, relative name, field
        text, pos = packed_string(buf, pos)
        texts.append(text)
    pos += 8 + 4  # file time, found step
    _, pos = packed_string(buf, pos)  # reserved
    return texts[4], pos


def frame_size(data):
    if data[:2] != b"\xff\xd8":
        raise ValueError("not a JPEG: starts with " + data[:2].hex())
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise ValueError("no marker at %d" % pos)
        marker = data[pos + 1]
        (length,) = struct.unpack_from(">H", data, pos + 2)
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack_from(">HH", data, pos + 5)
            return "%dx%d" % (width, height)
        pos += 2 + length
    raise ValueError("no frame header")


def main():
    try:
        mode, path = sys.argv[1], sys.argv[2]
        if mode == "file":
            with open(path, "rb") as f:
                print(frame_size(f.read()))
        else:
            with open(path) as f:
                body = bytes.fromhex(f.read().strip())
            name, pos = picture_record(body)
            print(name, frame_size(body[pos:]))
    except (ValueError, IndexError, struct.error, OSError) as e:
        print("error:", e)
        sys.exit(1)


main()
