"""The request protocol of the server, written from its description alone:
an 81-byte request header (int32 total, uint16 code, the user name as a
length byte and 16 bytes, the sheet name as a length byte and 32 bytes,
int64 sheet, master and client program versions, one progress byte), an
optional extended header of word-string pairs, the body; a 6-byte reply
header (int32 total, uint16 result) and the reply body."""

import itertools
import os
import socket
import struct

_instances = itertools.count(1)

HEADER = 81


def short_string(text, width):
    data = text.encode("cp1252")[:width]
    return bytes([len(data)]) + data + b"\0" * (width - len(data))


def request_header(total, code, user="", sheet="", client_version=-1, sheet_version=0):
    return (struct.pack("<iH", total, code) + short_string(user, 16) + short_string(sheet, 32)
            + struct.pack("<qqqB", sheet_version, 0, client_version, 0))


def word_string(text):
    data = text.encode("cp1252")
    return struct.pack("<H", len(data)) + data


def word_strings(*texts):
    return b"".join(word_string(t) for t in texts)


def read_word_string(data, at=0):
    """A word string (a 0xFFFF length is followed by a 32-bit one) and the
    position after it."""
    (n,) = struct.unpack_from("<H", data, at)
    at += 2
    if n == 0xFFFF:
        (n,) = struct.unpack_from("<i", data, at)
        at += 4
    return data[at:at + n].decode("cp1252"), at + n


def task_log(conn, task):
    """A task's log text through 1094, or "" when the request is refused."""
    result, body = conn.request(1094, word_strings(task))
    return read_word_string(body)[0] if result == 2000 else ""


def extended_header(pairs):
    return b"".join(word_string(name) + word_string(value) for name, value in pairs)


def packed_count(n):
    """A length as the packed number: n << 3 in 7-bit groups, least
    significant first, bit 7 set on the last byte."""
    w = n << 3
    out = bytearray()
    while True:
        out.append(w & 0x7F)
        w >>= 7
        if w == 0:
            break
    out[-1] |= 0x80
    return bytes(out)


def packed_string(text):
    data = text.encode("cp1252") if isinstance(text, str) else text
    return packed_count(len(data)) + data


def read_packed_string(data, at=0):
    w, shift = 0, 0
    while True:
        b = data[at]
        at += 1
        w |= (b & 0x7F) << shift
        shift += 7
        if b & 0x80:
            break
    n = w >> 3
    return data[at:at + n].decode("cp1252"), at + n


def packed_string_run(data, at=0):
    """Packed strings one after another to the end, without a count (the
    reply of 1029: one revision text per saved row)."""
    texts = []
    while at < len(data):
        text, at = read_packed_string(data, at)
        texts.append(text)
    return texts


def packed_strings(data, at=0):
    (count,) = struct.unpack_from("<i", data, at)
    at += 4
    items = []
    for _ in range(count):
        text, at = read_packed_string(data, at)
        items.append(text)
    return items, at


class Connection:
    def __init__(self, port, timeout=30, source=None):
        """source: the local address to connect from (another loopback
        address is another peer to the server)."""
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout,
                                             source_address=(source, 0) if source else None)
        self.user = ""
        # The sheet the client works on and its copy's version.
        self.sheet, self.sheet_version = "", 0
        # Each connection is its own program instance, as each client is.
        self.instance = "i%d-%d" % (os.getpid(), next(_instances))

    def close(self):
        self.sock.close()

    def recv_exact(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise ConnectionError("closed after %d of %d bytes" % (len(data), n))
            data += chunk
        return bytes(data)

    def read_reply(self):
        total, result = struct.unpack("<iH", self.recv_exact(6))
        return result, self.recv_exact(total - 6)

    def send_raw(self, data):
        self.sock.sendall(data)

    def request(self, code, body=b"", extended=True):
        """Sends one request (with an extended header naming user and
        instance, as the client port does) and answers (result, body)."""
        if extended:
            pairs = [("Request", str(code)), ("UserName", self.user), ("ID", self.instance)]
            if self.sheet:
                pairs.append(("SheetName", self.sheet))
            ext = extended_header(pairs)
            head = request_header(HEADER + len(ext) + len(body), 0xF000 + len(ext), sheet_version=self.sheet_version)
            self.send_raw(head + ext + body)
        else:
            self.send_raw(request_header(HEADER + len(body), code, self.user, self.sheet,
                                         sheet_version=self.sheet_version) + body)
        return self.read_reply()

    def closed_without_reply(self):
        """True when the server closes the connection without a byte."""
        try:
            return self.sock.recv(1) == b""
        except (ConnectionResetError, socket.timeout):
            return False
