"""Requests on the demo install as the server program makes it, over its
socket, from a client written from the request and reply byte formats:
deleting a category where the master table has no category field, a
product import whose grid names master fields the master sheet does not
have, preferences asked of a root without a preferences folder, and a
product text longer than its field.

    server_requests_test.py <RVEnterpriseServer> <rv_fixture_users>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import rvdata
import rvwire
from rvdata import DT_CURRENCY, DT_STRING, Reader
from server_fixture import Server, connect, database_sql

PROGRAM = USERS_TOOL = None
OK, PREFS_MISSING, GENERIC_ERROR, BAD_NAME = 2000, 2018, 3001, 3013
DT_FLOAT = 4
DATABASE = "Demo"
SERVER = ROOT = FOLDER = None


def setUpModule():
    """The demo install the server unpacks on its first start, kept as it
    is, with the test's users."""
    global SERVER, ROOT, FOLDER
    FOLDER = tempfile.mkdtemp(prefix="rv_requests_")
    ROOT = os.path.join(FOLDER, "root")
    Server(PROGRAM, FOLDER, ROOT).start().stop()
    subprocess.check_call([USERS_TOOL, os.path.join(ROOT, "Admin", "RVUsers.bin"), "boss:pw2:admin", "clerk:pw1"])
    SERVER = Server(PROGRAM, FOLDER, ROOT).start()


def tearDownModule():
    SERVER.stop()
    shutil.rmtree(FOLDER, ignore_errors=True)


PASSWORDS = {"boss": "pw2", "clerk": "pw1"}


class DemoRoot(unittest.TestCase):
    def connect(self, user, database=DATABASE):
        return connect(self, SERVER.port, user, PASSWORDS[user], database)

    def sql(self, query):
        return database_sql(ROOT, DATABASE, query)

    def master_fields(self):
        return {line.split("|")[1] for line in self.sql("PRAGMA table_info(Master_General)").splitlines()}


def categories(conn):
    result, body = conn.request(1049, struct.pack("<d", 0))
    if result != OK:
        raise AssertionError("no category list: %d" % result)
    return {name: (ident, active) for ident, name, active in rvdata.read_category_list(Reader(body))[1]}


class Categories(DemoRoot):
    def test_a_category_is_deleted_where_the_master_table_files_none(self):
        self.assertNotIn("RVCategory", self.master_fields(), "the demo master sheet has no category field")
        clerk = self.connect("clerk")
        ident, active = categories(clerk)["Climate"]
        self.assertTrue(active)
        grid = rvdata.category_grid()
        grid.add_row(ID=ident, CategoryName="Climate", stdDBStatusCode="1")
        result, body = clerk.request(1052, grid.to_bytes())
        self.assertTrue(2000 <= result < 3000, (result, body))
        self.assertEqual(categories(clerk)["Climate"], (ident, False))
        self.assertEqual(self.sql("SELECT COUNT(*) FROM Master_General"), "12\n", "no product is touched")


def import_products(conn, fields, rows, merge=False):
    grid = rvdata.product_grid(fields)
    for cells in rows:
        grid.add_row(**cells)
    return conn.request(1078, rvwire.packed_string(DATABASE) + bytes([1 if merge else 0]) + grid.to_bytes())


class Import(DemoRoot):
    def test_fields_the_master_sheet_lacks_do_not_stop_the_import(self):
        boss = self.connect("boss", database=None)
        stored = self.master_fields()
        cases = [
            # the field the master sheet lacks, its type, a value
            ("Cost", DT_CURRENCY, "7.25"),
            ("Length", DT_FLOAT, "31.5"),
            ("Width", DT_FLOAT, "12"),
        ]
        for field, kind, value in cases:
            with self.subTest(field):
                self.assertNotIn(field, stored)
                models = ["%s-%d" % (field.upper(), n) for n in range(3)]
                rows = [{"ModelNumber": m, "stdProductName": "Imported " + m, "Price": "9.5", field: value}
                        for m in models]
                result, body = import_products(boss, [("stdProductName", DT_STRING), ("Price", DT_CURRENCY),
                                                      (field, kind)], rows)
                self.assertEqual(result, OK, body)
                listed = self.sql("SELECT ModelNumber, stdProductName, Price FROM Master_General "
                                  "WHERE ModelNumber LIKE '%s-%%' ORDER BY ModelNumber" % field.upper())
                self.assertEqual(listed, "".join("%s|Imported %s|9.5\n" % (m, m) for m in models))


class Preferences(DemoRoot):
    def test_a_root_without_preferences_answers_that_the_file_is_missing(self):
        self.assertFalse(os.path.exists(os.path.join(ROOT, "System", "Preferences")))
        clerk = self.connect("clerk", database=None)
        cases = [("clerk_Options.ini", PREFS_MISSING), ("..\\..\\Admin\\RVUsers.bin", BAD_NAME)]
        for name, expected in cases:
            with self.subTest(name):
                result, body = clerk.request(1043, rvwire.packed_string(name) + struct.pack("<i", 0))
                self.assertEqual(result, expected)
                if expected == PREFS_MISSING:
                    self.assertEqual(body, b"")


class LongTexts(DemoRoot):
    def save(self, conn, *rows):
        grid = rvdata.product_grid([("stdLastRevised", DT_STRING), ("stdProductName", DT_STRING)])
        for model, name in rows:
            grid.add_row(ModelNumber=model, stdLastRevised="46000.25", stdProductName=name)
        return conn.request(1029, b"\x01\x00" + grid.to_bytes() + b"\x01")

    def test_a_text_longer_than_its_field_is_refused_and_nothing_is_stored(self):
        clerk = self.connect("clerk")
        self.assertEqual(self.save(clerk, ("FIT-1", "x" * 40))[0], OK)
        self.assertEqual(self.sql("SELECT length(stdProductName) FROM Master_General WHERE ModelNumber = 'FIT-1'"),
                         "40\n")
        before = self.sql("SELECT COUNT(*), MAX(stdEditVersion) FROM Master_General")
        result, body = self.save(clerk, ("LONG-0", "a fine name"), ("LONG-1", "y" * 300))
        self.assertEqual(result, GENERIC_ERROR)
        text = body.decode("cp1252")
        for named in ("LONG-1", "stdProductName", "40"):
            self.assertIn(named, text)
        self.assertEqual(self.sql("SELECT COUNT(*), MAX(stdEditVersion) FROM Master_General"), before,
                         "nothing of the save is stored")
        # The product stored before keeps its text.
        self.assertEqual(self.save(clerk, ("FIT-1", "z" * 41))[0], GENERIC_ERROR)
        self.assertEqual(self.sql("SELECT stdProductName FROM Master_General WHERE ModelNumber = 'FIT-1'"),
                         "x" * 40 + "\n")


if __name__ == "__main__":
    PROGRAM, USERS_TOOL = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
