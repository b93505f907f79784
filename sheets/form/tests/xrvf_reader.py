#!/usr/bin/env python3
"""An independent reader of the "XRVF" sheet stream: checks its layout and
writes the plain sheet XML it stands for to standard output.

  "XRVF" | int32 N | N header bytes | int32 U | zlib stream of U bytes

The plain XML is the header with "<TRVForm>" put back after its first line
(the XML declaration), followed by the inflated body."""
import struct
import sys
import zlib


def main(path):
    data = open(path, "rb").read()
    if data[:4] != b"XRVF":
        sys.exit("no XRVF magic")
    (n,) = struct.unpack_from("<i", data, 4)
    if n < 0 or 8 + n + 4 > len(data):
        sys.exit("header length %d does not fit" % n)
    header = data[8:8 + n]
    (u,) = struct.unpack_from("<i", data, 8 + n)
    packed = data[12 + n:]
    if packed[0] != 0x78 or packed[1] != 0xDA:
        sys.exit("body is not a zlib stream at best compression: %r" % packed[:2])
    inflater = zlib.decompressobj()
    body = inflater.decompress(packed) + inflater.flush()
    if not inflater.eof or inflater.unused_data:
        sys.exit("body is not exactly one zlib stream")
    if len(body) != u:
        sys.exit("body inflates to %d bytes, not %d" % (len(body), u))
    lines = header.split(b"\r\n")
    if lines[-1] != b"" or not lines[-2].strip() == b"</TRVQuoteInfo>":
        sys.exit("header does not end with its end tag and CR LF")
    if not lines[0].startswith(b"<?xml"):
        sys.exit("header does not start with the declaration")
    if not body.rstrip().endswith(b"</TRVForm>") or not body.endswith(b"\r\n"):
        sys.exit("body does not end with the sheet's end tag")
    out = lines[0] + b"\r\n<TRVForm>\r\n" + b"\r\n".join(lines[1:]) + body
    sys.stdout.buffer.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
