"""The data forms that travel in request and reply bodies, written from
their description alone: the "QCMP" envelope, the data grid's stream form
(product, address, category and rate grids), the product, address and
category lists, GUIDs in their 16-byte and text forms, and the picture
information record."""

import struct
import uuid
import zlib

from rvwire import packed_string, read_packed_string

QCMP_THRESHOLD = 16384
ITEM = "\xb6"  # separates the items of a multi-value cell

DT_STRING, DT_INTEGER, DT_CURRENCY, DT_DATETIME, DT_GUID = 1, 2, 5, 6, 10
NULL_GUID = "{00000000-0000-0000-0000-000000000000}"


class Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def take(self, n):
        if self.at + n > len(self.data):
            raise ValueError("the body ends after %d of %d bytes" % (len(self.data) - self.at, n))
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def unpack(self, fmt):
        values = struct.unpack(fmt, self.take(struct.calcsize(fmt)))
        return values[0] if len(values) == 1 else values

    def packed(self):
        text, self.at = read_packed_string(self.data, self.at)
        return text

    def word_string(self):
        n = self.unpack("<H")
        if n == 0xFFFF:
            n = self.unpack("<i")
        return self.take(n).decode("cp1252")

    def guid(self):
        return guid_text(self.take(16))

    def left(self):
        return len(self.data) - self.at


# -- GUIDs: the Windows memory layout (three little-endian parts, eight bytes)

def guid_bytes(text):
    return uuid.UUID(text.strip("{}")).bytes_le


def guid_text(data):
    return "{%s}" % str(uuid.UUID(bytes_le=bytes(data))).upper()


def new_guid():
    return "{%s}" % str(uuid.uuid4()).upper()


def company_type_guid(kind):
    """The company type in the first 32-bit part, the rest zero."""
    return guid_text(struct.pack("<I", kind) + b"\0" * 12)


# -- the quick-compressed envelope

def qcmp_wrap(body):
    if len(body) >= QCMP_THRESHOLD:
        return b"QCMP" + struct.pack("<iqq", -1, len(body), len(body)) + zlib.compress(body)
    return b"QCMP" + struct.pack("<iqq", 0, len(body), len(body)) + body


def qcmp_unwrap(reader):
    """The payload of the envelope at the reader's position; the reader
    then stands behind it."""
    if reader.data[reader.at:reader.at + 4] != b"QCMP":
        raise ValueError("no QCMP envelope at %d" % reader.at)
    reader.take(4)
    compressed, size, again = reader.unpack("<iqq")
    if size != again:
        raise ValueError("the envelope's two sizes differ: %d, %d" % (size, again))
    if compressed == 0:
        return reader.take(size)
    inflater = zlib.decompressobj()
    payload = inflater.decompress(reader.data[reader.at:])
    reader.at = len(reader.data) - len(inflater.unused_data)
    if len(payload) != size:
        raise ValueError("inflated %d bytes of %d" % (len(payload), size))
    return payload


# -- data grids

class Grid:
    """Columns in definition order as (table, field, type, kind); rows as
    lists of cell texts in the same order."""

    def __init__(self, columns=(), key_count=0, name="", null=""):
        self.columns = [tuple(c) + (0,) * (4 - len(c)) for c in columns]
        self.rows = []
        self.key_count = key_count
        self.name, self.null = name, null

    def col(self, field, table="*"):
        for i, (t, f, _, _) in enumerate(self.columns):
            if f.lower() == field.lower() and (table == "*" or t.lower() == table.lower()):
                return i
        return -1

    def add_row(self, **cells):
        row = [""] * len(self.columns)
        for field, value in cells.items():
            at = self.col(field)
            if at < 0:
                raise KeyError(field)
            row[at] = value
        self.rows.append(row)
        return row

    def cell(self, row, field, table="*"):
        at = self.col(field, table)
        if at < 0:
            raise KeyError(field)
        values = self.rows[row]
        return values[at] if at < len(values) else self.null

    def find(self, *keys):
        for i, row in enumerate(self.rows):
            if tuple(row[:len(keys)]) == keys:
                return i
        return -1

    def to_bytes(self):
        body = bytearray(packed_string(self.name) + packed_string(self.null))
        body += struct.pack("<ii", len(self.columns), len(self.rows) if self.columns else 0)
        for table, field, kind, table_kind in self.columns:
            body += packed_string(table) + packed_string(field) + bytes([kind, table_kind])
        for row in (self.rows if self.columns else []):
            data = b"".join(v.encode("cp1252") + b"\x1f" for v in row) + b"\x1e"
            body += struct.pack("<H", len(data)) if len(data) < 0xFFFF else struct.pack("<Hi", 0xFFFF, len(data))
            body += data
        body += struct.pack("<i", self.key_count)
        return qcmp_wrap(bytes(body))

    @classmethod
    def read(cls, reader):
        body = Reader(qcmp_unwrap(reader))
        grid = cls()
        grid.name, grid.null = body.packed(), body.packed()
        columns, rows = body.unpack("<ii")
        for _ in range(columns):
            table, field = body.packed(), body.packed()
            kind, table_kind = body.unpack("<BB")
            grid.columns.append((table, field, kind, table_kind))
        for _ in range(rows):
            n = body.unpack("<H")
            if n == 0xFFFF:
                n = body.unpack("<i")
            data = body.take(n)
            if n == 0:
                continue
            if not data.endswith(b"\x1e"):
                raise ValueError("a row buffer without its end mark")
            grid.rows.append([v.decode("cp1252") for v in data[:-1].split(b"\x1f")[:-1]])
        grid.key_count = body.unpack("<i")
        if body.left():
            raise ValueError("%d bytes behind the grid's body" % body.left())
        return grid


def item(cell, position):
    """Item position (1-based) of a multi-value cell; '' beyond its items."""
    items = cell.split(ITEM)
    return items[position - 1] if position <= len(items) else ""


def product_grid(fields=(), table="Master_General"):
    """A product grid: the two key columns, then (table, field, type)."""
    columns = [("", "ModelNumber", DT_STRING), ("", "DashCode", DT_STRING)]
    columns += [(table, f, t) if isinstance(f, str) else f for f, t in fields]
    return Grid(columns, key_count=2)


ADDRESS_FIELDS = ["CompanyTitle", "CompanyName", "CompanyAddr01", "CompanyAddr02", "CompanyCity", "CompanyState",
                  "CompanyCountry", "CompanyZip", "CompanyWebPage", "CompanyGLN"]
CONTACT_FIELDS = ["ContactTitle", "ContactName", "ContactPhone", "ContactFax", "ContactEmail"]


def address_grid():
    columns = [("Master_Companies", "CompanyID", DT_GUID), ("Master_Contacts", "ContactID", DT_GUID),
               ("Master_Companies", "CompanyType", DT_GUID)]
    columns += [("Master_Companies", f, DT_STRING) for f in ADDRESS_FIELDS]
    columns += [("Master_Contacts", f, DT_STRING) for f in CONTACT_FIELDS]
    return Grid(columns, key_count=3)


def category_grid():
    return Grid([("Master_Categories", "ID", DT_GUID), ("Master_Categories", "CategoryName", DT_STRING),
                 ("Master_Categories", "stdDBStatusCode", DT_INTEGER)], key_count=3)


def rate_grid():
    return Grid([("Master_Rates", "RateTable", DT_STRING), ("Master_Rates", "RateName", DT_STRING),
                 ("Master_Rates", "FriendlyName", DT_STRING), ("Master_Rates", "RateValue", DT_STRING),
                 ("Master_Rates", "RateDate", DT_DATETIME), ("Master_Rates", "RateDefault", DT_STRING)],
                key_count=6)


# -- lists

def read_product_list(reader):
    """(time stamp, entries): each entry a dict of the binary entry form."""
    body = Reader(qcmp_unwrap(reader))
    count, stamp = body.unpack("<id")
    entries = []
    for _ in range(count):
        e = {}
        e["model"], e["dash"], e["name"], e["category"] = body.packed(), body.packed(), body.packed(), body.packed()
        e["status"] = body.unpack("<i")
        e["author"] = body.packed()
        e["revised"], e["quoted"] = body.unpack("<dd")
        e["batch"] = body.packed()
        e["active"], e["master_review"], e["rates_review"] = body.unpack("<BBB")
        e["highlight"] = body.unpack("<I")
        e["brand"] = body.packed()
        entries.append(e)
    if body.left():
        raise ValueError("%d bytes behind the product list" % body.left())
    return stamp, entries


def read_address_list(reader):
    """(time stamp, field names, entries): each entry (id, type or company,
    time stamp, active, kind, {field: value})."""
    reader.unpack("<i")  # version
    stamp = reader.unpack("<d")
    names = [reader.packed() for _ in range(reader.unpack("<B"))]
    entries = []
    for _ in range(reader.unpack("<i")):
        ident, owner = reader.guid(), reader.guid()
        when, active, kind = reader.unpack("<dBB")
        reader.unpack("<i")  # the field list's version
        fields = {}
        for _ in range(reader.unpack("<i")):
            reader.word_string()  # caption
            name = reader.word_string()
            reader.unpack("<i")  # longest value
            fields[name] = reader.word_string()
            reader.word_string()  # edit mask
        entries.append((ident, owner, when, active, kind, fields))
    return stamp, names, entries


def read_category_list(reader):
    """(time stamp, [(id, name, active)])."""
    count, stamp = reader.unpack("<id")
    return stamp, [(reader.guid(), reader.packed(), reader.unpack("<B") != 0) for _ in range(count)]


def picture_info(table, model, dash, field, file_time=0):
    """The picture information record: nothing found yet."""
    return (b"PNFO" + b"".join(packed_string(t) for t in (table, model, dash, "", "", field))
            + struct.pack("<Qi", file_time, 99) + packed_string(""))
