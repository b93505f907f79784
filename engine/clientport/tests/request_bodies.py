"""Independent reader of the request bodies the client port sends.

Input: one line per operation, "name code hex-body".  Each body is decoded
field by field with struct after the layout below (written from the request
tables, not from the port's code) and compared with the values the test
passed; the whole body must be used.  Prints "ok <n>" or the mismatches and
exits 1.
"""
import struct
import sys
import zlib

D2500 = 219148.0  # 1 January 2500 as days since 30 December 1899


def packed_number(buf, pos):
    word, shift = 0, 0
    for k in range(5):
        b = buf[pos + k]
        word |= (b & 0x7F) << shift
        shift += 7
        if b & 0x80:
            decimals, negative, magnitude = word & 3, word & 4, word >> 3
            value = magnitude // (10 ** decimals)
            return (-value if negative else value), pos + k + 1
    raise ValueError("packed number without end byte")


def ps(buf, pos):
    length, pos = packed_number(buf, pos)
    if pos + length > len(buf):
        raise ValueError("packed string runs past the body")
    return buf[pos:pos + length].decode("latin-1"), pos + length


def ws(buf, pos):
    (length,) = struct.unpack_from("<H", buf, pos)
    pos += 2
    if length == 0xFFFF:
        (length,) = struct.unpack_from("<i", buf, pos)
        pos += 4
    return buf[pos:pos + length].decode("latin-1"), pos + length


def counted(item):
    def read(buf, pos):
        (count,) = struct.unpack_from("<i", buf, pos)
        pos += 4
        out = []
        for _ in range(count):
            value, pos = item(buf, pos)
            out.append(value)
        return out, pos
    return read


def fixed(fmt):
    def read(buf, pos):
        return struct.unpack_from(fmt, buf, pos)[0], pos + struct.calcsize(fmt)
    return read


def qcmp(buf, pos):
    magic, flag, size1, size2 = struct.unpack_from("<4siqq", buf, pos)
    if magic != b"QCMP" or size1 != size2:
        raise ValueError("not a QCMP block")
    pos += 24
    if flag == 0:
        return "QCMP", pos + size1
    d = zlib.decompressobj()
    body = d.decompress(buf[pos:])
    if len(body) != size1:
        raise ValueError("QCMP body size")
    return "QCMP", len(buf) - len(d.unused_data)


def filetime(buf, pos):
    (value,) = struct.unpack_from("<Q", buf, pos)
    if value == 0:
        return "zero", pos + 8
    return ("wire" if value & 0xFFFFFFFF == 0 else "fine"), pos + 8


def file_list(buf, pos):
    def one(b, p):
        name, p = ps(b, p)
        _, p = filetime(b, p)
        version, p = ps(b, p)
        return name.replace("\\", "/").split("/")[-1] + "=" + version, p
    return counted(one)(buf, pos)


def picture_info(buf, pos):
    if buf[pos:pos + 4] != b"PNFO":
        raise ValueError("no PNFO tag")
    pos += 4
    texts = []
    for _ in range(6):
        t, pos = ps(buf, pos)
        texts.append(t)
    pos += 8  # file time
    (step,) = struct.unpack_from("<i", buf, pos)
    pos += 4
    _, pos = ps(buf, pos)
    return "%s|%s|%s|%s|%d" % (texts[0], texts[1], texts[2], texts[5], step), pos


def model_dash(buf, pos):
    def pair(b, p):
        m, p = ws(b, p)
        d, p = ws(b, p)
        return m + "/" + d, p
    return counted(pair)(buf, pos)


def db_sizes(buf, pos):
    def one(b, p):
        (n,) = struct.unpack_from("<H", b, p)
        name = b[p + 2:p + 2 + n].decode("latin-1")
        data, pics = struct.unpack_from("<qq", b, p + 2 + n)
        return "%s:%d:%d" % (name, data, pics), p + 2 + n + 16
    return counted(one)(buf, pos)


def dom(buf, pos):
    compressed, xml_size, stored = struct.unpack_from("<iii", buf, pos)
    pos += 12
    body = buf[pos:pos + stored]
    text = zlib.decompress(body) if compressed else body
    if len(text) != xml_size:
        raise ValueError("DOM size")
    return ("<Addresses" in text.decode("latin-1")), pos + stored


def product(buf, pos):
    model, pos = ps(buf, pos)
    dash, pos = ps(buf, pos)
    for _ in range(2):
        _, pos = ps(buf, pos)
    pos += 4
    _, pos = ps(buf, pos)
    pos += 16
    _, pos = ps(buf, pos)
    pos += 3 + 4
    _, pos = ps(buf, pos)
    return model + "/" + dash, pos


def archive(buf, pos):
    if buf[pos:pos + 4] != b"RVBK":
        raise ValueError("no archive")
    (records,) = struct.unpack_from("<q", buf, len(buf) - 8)
    names, p = [], len(buf) - 8 - records
    while p < len(buf) - 8:
        if buf[p:p + 4] != b"FHDR":
            raise ValueError("bad entry record")
        (n,) = struct.unpack_from("<H", buf, p + 6)
        names.append(buf[p + 8:p + 8 + n].decode("latin-1"))
        p += 57 + n
    return ",".join(names), len(buf)


def rest(buf, pos):
    return buf[pos:].decode("latin-1"), len(buf)


def user_record(buf, pos):
    if buf[pos:pos + 4] == b"USR1":
        raise ValueError("the record carries a chunk header")
    return "record", len(buf)


R = {"ps": ps, "ws": ws, "u8": fixed("<B"), "i32": fixed("<i"), "i64": fixed("<q"),
     "u64": fixed("<Q"), "f64": fixed("<d"), "psl": counted(ps), "qcmp": qcmp,
     "filetime": filetime, "files": file_list, "pnfo": picture_info, "md": model_dash,
     "sizes": db_sizes, "dom": dom, "product": product, "archive": archive, "rest": rest,
     "user": user_record}

# name: (code, [(reader, expected value), ...])
LAYOUTS = {
    "GetVersion": (1002, [("i32", 0)]),
    "GetServerApplicationType": (1127, []),
    "CheckMasterSync": (1023, []),
    "GetAvailableDatabases": (1024, []),
    "ChangeDatabase": (1017, [("ps", "Alpha")]),
    "OpenQuoteSheet": (1013, [("ps", "Quote A"), ("i64", 0x0001000200000000)]),
    "SetSheet": (1013, [("ps", "Quote B"), ("i64", 5)]),
    "RetrieveUserInfo": (1010, [("u8", 1)]),
    "RetrieveUserDefList": (1115, [("u8", 1)]),
    "AddNewUser": (1046, [("ps", "kim"), ("ps", "pw9"), ("u8", 1), ("u8", 0), ("ps", "Kim Lee"),
                          ("ps", "Acme"), ("ps", "555-0100"), ("ps", "kim@example.com")]),
    "UpdateUser": (1067, [("ps", "kim"), ("user", "record")]),
    "RetrieveForm": (1042, [("ps", "Quote A"), ("u64", 0x0003000100000000), ("u64", 0)]),
    "RetrieveUserPrefs": (1043, [("ps", "ann_Options.ini"), ("i32", 7)]),
    "GetQuoteList": (1068, []),
    "GetTemplates": (1061, []),
    "CreateCustomSheet": (1060, [("ps", "Tmpl"), ("ps", "Shop"), ("ps", "Spring"), ("ps", "Desc")]),
    "RenameCustomSheet": (1104, [("ps", "Spring"), ("ps", "Shop"), ("ps", "Summer"), ("ps", "Desc2")]),
    "DeleteSheets": (1103, [("ps", "a;b;"), ("ps", "")]),
    "GetCommonDefaults": (1106, [("ps", "First"), ("ps", "Second")]),
    "SetCommonDefault": (1107, [("ps", "First"), ("ps", "Second"), ("ps", "Key"), ("ps", "Value")]),
    "UseCommonDefaults": (1105, []),
    "RunQuery": (1097, [("ws", "Alpha"), ("ws", "select 1")]),
    "CreateDatabase": (1007, [("ps", "New")]),
    "DeleteDatabase": (1008, [("ps", "Old")]),
    "OptimizeDatabase": (1009, [("ps", "Alpha")]),
    "RepairDatabase": (1057, [("ps", "Alpha")]),
    "DuplicateDatabase": (1053, [("ps", "Alpha"), ("ps", "Copy")]),
    "RenameDatabase": (1055, [("ps", "Copy"), ("ps", "Gamma")]),
    "DeleteQuotes": (1054, [("ps", "Alpha"), ("u8", 5)]),
    "DownloadDatabase pictures": (1058, [("ps", "Alpha"), ("u8", 1), ("ps", ""), ("u8", 7)]),
    "DownloadDatabase": (1058, [("ps", "Alpha"), ("u8", 1), ("ps", ""), ("u8", 3)]),
    "RestoreDatabase": (1059, [("u8", 0), ("ps", "Alpha"), ("ps", "pw9"), ("ps", "RVSYSTEM\\Admin\\Backups\\a.rvz")]),
    "RestoreDatabase local": (1059, [("u8", 1), ("ps", "Alpha"), ("ps", "pw9"), ("rest", "ARCHIVE")]),
    "RestoreDatabaseFromStream": (1059, [("u8", 1), ("ps", "Alpha"), ("ps", "pw9"), ("rest", "STREAMED")]),
    "ExportMaster list": (1056, [("ps", "Alpha"), ("ps", "out.xml"), ("u8", 0), ("u8", 2), ("u8", 1),
                                 ("md", ["M1/D1", "M2/"]), ("ps", "DB")]),
    "ExportMaster": (1056, [("ps", "Alpha"), ("ps", "out.xml"), ("u8", 0), ("u8", 2), ("u8", 0), ("ps", "DB")]),
    "MergeDatabases": (1062, [("psl", ["A", "B"]), ("ps", "C"), ("u8", 1), ("u8", 1)]),
    "GetDatabaseSizes": (1066, [("sizes", ["Alpha:0:0"]), ("u8", 1)]),
    "BackupDatabase": (1058, [("ps", "Alpha"), ("u8", 0), ("ps", "pw9"), ("u8", 1)]),
    "GetServerTime": (1015, []),
    "GetServerVar": (1123, [("ws", "Name")]),
    "GetExtraClientVar": (1125, [("ps", "Sec"), ("ps", "Key"), ("u8", 2)]),
    "GetExtraClientVarBool": (1125, [("ps", "Sec"), ("ps", "Flag"), ("u8", 3)]),
    "RetrieveFileList": (1018, [("ps", "RVSYSTEM\\System\\Forms\\*.rvx"), ("u8", 1)]),
    "RetrieveFile": (1011, [("ps", "RVSYSTEM\\System\\a.txt"), ("filetime", "zero")]),
    "RetrieveFile local time": (1011, [("ps", "RVSYSTEM\\System\\a.txt"), ("filetime", "wire")]),
    "RetrieveFile no local time": (1011, [("ps", "RVSYSTEM\\System\\a.txt"), ("filetime", "zero")]),
    "SendFile": (1012, [("ps", "RVSYSTEM\\System\\a.txt"), ("filetime", "wire"), ("rest", "DATA")]),
    "RetrieveSystemVersionList": (1047, []),
    "UpdateHistory": (1122, [("i32", 2), ("ws", "one"), ("ws", "two")]),
    "GetTableNames": (1102, [("ps", "Alpha")]),
    "RetrieveProductList": (1014, [("u8", 1), ("f64", 45000.5)]),
    "RetrieveProductLists": (1075, [("f64", -1.0), ("f64", 45001.25)]),
    "RetrieveMultipleProducts": (1020, [("u8", 0), ("qcmp", "QCMP"), ("u8", 0), ("f64", D2500), ("u8", 1)]),
    "RetrieveMultipleProducts pictures": (1020, [("u8", 1), ("qcmp", "QCMP"), ("u8", 1), ("f64", D2500), ("u8", 0)]),
    "RetrieveRetailProducts": (1076, [("qcmp", "QCMP"), ("qcmp", "QCMP"), ("u8", 1), ("f64", D2500), ("u8", 0)]),
    "SetProducts": (1029, [("u8", 1), ("u8", 1), ("qcmp", "QCMP"), ("u8", 2)]),
    "DeleteProducts": (1016, [("u8", 0), ("qcmp", "QCMP")]),
    "DeleteProductByKey": (1016, [("u8", 1), ("qcmp", "QCMP")]),
    "GetStandardFields": (1098, [("md", ["M1/D1", "M2/"])]),
    "SetPicture": (1035, [("pnfo", "Master_General|M1|D1|MainPicture|99"), ("rest", "JPEGDATA")]),
    "DeletePicture": (1036, [("pnfo", "Master_General|M1|D1|MainPicture|99")]),
    "EnumMasterPictures": (1117, [("ps", "M1"), ("ps", "D1")]),
    "SelectAltPicture": (1118, [("ps", "M1"), ("ps", "D1"), ("ps", "AltPicture"), ("i32", 3)]),
    "RetrieveAddressLists": (1044, [("f64", 1.5), ("f64", 2.5)]),
    "SetAddresses": (1031, [("qcmp", "QCMP")]),
    "DeleteAddress": (1037, [("u8", 2), ("rest", "0123456789abcdef")]),
    "RetrieveCategories": (1049, [("f64", 3.5)]),
    "UpdateCategories": (1050, [("qcmp", "QCMP")]),
    "RetrieveRates": (1022, [("qcmp", "QCMP")]),
    "SetRates": (1030, [("qcmp", "QCMP")]),
    "ImportAddresses": (1077, [("ps", "Alpha"), ("dom", True), ("rest", "Cat A\r\nCat B\r\n")]),
    "ImportData": (1078, [("ps", "Alpha"), ("u8", 1), ("qcmp", "QCMP")]),
    "SyncPrepare": (1063, [("ps", "Brief"), ("files", ["M1 (D1) - Master_General.jpg=0"]),
                           ("archive", "data.db")]),
    "SyncExecute": (1064, [("ps", "005AlphaF00D"), ("qcmp", "QCMP"),
                           ("archive", "extra.jpg,M1 (D1) - Master_General {Alt}.jpg,M1 (D1) - Master_General.jpg")]),
    "SyncViewItem": (1065, [("ps", "005AlphaF00D"), ("product", "M1/D1"), ("psl", ["MainPicture"])]),
}


def check(name, code, body):
    if name not in LAYOUTS:
        return ["%s: no layout" % name]
    want_code, fields = LAYOUTS[name]
    errors = []
    if code != want_code:
        errors.append("%s: code %d, want %d" % (name, code, want_code))
    pos = 0
    for index, (reader, want) in enumerate(fields):
        try:
            got, pos = R[reader](body, pos)
        except Exception as e:  # noqa: BLE001 - any decoding failure is a mismatch
            errors.append("%s: field %d (%s): %s" % (name, index, reader, e))
            return errors
        if got != want:
            errors.append("%s: field %d (%s) = %r, want %r" % (name, index, reader, got, want))
    if pos != len(body):
        errors.append("%s: %d bytes left over" % (name, len(body) - pos))
    return errors


def main():
    errors, seen = [], set()
    for line in open(sys.argv[1], encoding="latin-1").read().splitlines():
        name, code, hexbody = line.rsplit(" ", 2)
        seen.add(name)
        errors += check(name, int(code), bytes.fromhex(hexbody if hexbody != "-" else ""))
    for name in LAYOUTS:
        if name not in seen:
            errors.append("%s: not sent" % name)
    if errors:
        print("\n".join(errors))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
