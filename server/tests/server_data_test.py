"""Products, addresses, categories, rates and pictures over the real server,
from a client written from the request and reply byte formats: product
lists since a time, product rows with their addresses by company type,
saves and deletes read back with the sqlite3 shell, the address lists and
grids, categories, rates and picture files, and the callers that are
refused (no log-on, no database, no right).

    server_data_test.py <RVEnterpriseServer> <rv_fixture_users> <rv_fixture_sheet>
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import rvdata
import rvwire
from rvdata import DT_GUID, DT_STRING, Reader
from server_fixture import Server, connect, database_sql

PROGRAM = USERS_TOOL = SHEET_TOOL = None
OK, UP_TO_DATE, CATEGORY_EXISTS = 2000, 2002, 2010
NOT_LOGGED_ON, NO_RIGHTS, BAD_NAME, NO_DATABASE = 3011, 3012, 3013, 3015
NO_SHEET = 3019
MARKED, UNMARKED = 0x00C0FFFF, 0x1FFFFFFF
DATABASE = "Demo"
SHEET = "Retail One"
SHEET_TABLE = "Retail_One"
QUOTE_TIME_SHEET = "Quote Time"
# A day count far beyond any change the tests make.
LATER = 1e6
SERVER = ROOT = FOLDER = None
MASTER_FIELDS = ["HighlightModelDash:s", "BrandName:s", "RVCategory:g", "AddrVendorLCCompany:g",
                 "AddrVendorDomCompany:g", "AddrUSRepCompany:g", "AddrUSRepContact:g", "Price:c"]


def setUpModule():
    """A root made by the server itself, then given a master sheet with
    the fields the product lists and address columns read, a retail sheet
    of its own table, and the test's users."""
    global SERVER, ROOT, FOLDER
    FOLDER = tempfile.mkdtemp(prefix="rv_data_")
    ROOT = os.path.join(FOLDER, "root")
    Server(PROGRAM, FOLDER, ROOT).start().stop()
    forms = os.path.join(ROOT, "System", "Forms")
    os.remove(os.path.join(forms, "FormsList.xml"))
    subprocess.check_call([SHEET_TOOL, os.path.join(forms, "RVMaster.rvx"), "RVMaster", "Master_General"]
                          + MASTER_FIELDS)
    for name, table in ((SHEET, SHEET_TABLE), (QUOTE_TIME_SHEET, "QuoteTime")):
        subprocess.check_call([SHEET_TOOL, os.path.join(forms, name + ".rvx"), name, table, "Price:c"])
    subprocess.check_call([USERS_TOOL, os.path.join(ROOT, "Admin", "RVUsers.bin"), "boss:pw2:admin", "clerk:pw1",
                           "viewer:pw3:view@" + DATABASE, "outsider:pw4:none@" + DATABASE])
    SERVER = Server(PROGRAM, FOLDER, ROOT).start()


def tearDownModule():
    SERVER.stop()
    shutil.rmtree(FOLDER, ignore_errors=True)


PASSWORDS = {"boss": "pw2", "clerk": "pw1", "viewer": "pw3", "outsider": "pw4"}


def answered(result):
    """A result code (2000-2999): the request was carried out."""
    return 2000 <= result < 3000


class Client(unittest.TestCase):
    def connect(self, user=None, database=DATABASE):
        return connect(self, SERVER.port, user, PASSWORDS.get(user), database)

    def sql(self, query):
        return database_sql(ROOT, DATABASE, query)


# -- products

PRODUCT_FIELDS = [("stdLastRevised", DT_STRING), ("stdProductName", DT_STRING), ("stdRVStatus", DT_STRING),
                  ("stdDBStatusCode", DT_STRING), ("HighlightModelDash", DT_STRING), ("BrandName", DT_STRING),
                  ("RVCategory", DT_GUID), ("AddrVendorLCCompany", DT_GUID), ("AddrVendorDomCompany", DT_GUID),
                  ("AddrUSRepCompany", DT_GUID)]


def product_rows(*rows):
    """A master grid of rows given as dicts of field values."""
    grid = rvdata.product_grid(PRODUCT_FIELDS)
    for cells in rows:
        grid.add_row(**{"stdLastRevised": "46000.25", "stdProductName": "Name " + cells["ModelNumber"], **cells})
    return grid


def save(conn, grid, master=True, allow_new=True):
    return conn.request(1029, bytes([1 if master else 0, 0]) + grid.to_bytes() + (b"\x01" if allow_new else b""))


def product_list(conn, since, master=True):
    result, body = conn.request(1014, bytes([1 if master else 0]) + struct.pack("<d", since))
    if result != OK:
        return result, None, []
    stamp, entries = rvdata.read_product_list(Reader(body))
    return result, stamp, {(e["model"], e["dash"]): e for e in entries}


def load(conn, grid, master=True, tail=b""):
    result, body = conn.request(1020, bytes([1 if master else 0]) + grid.to_bytes() + tail)
    return result, rvdata.Grid.read(Reader(body)) if result == OK else None


def add_address(conn, company, parent, name):
    result, body = conn.request(1032, bytes([1 if company else 0]) + rvdata.guid_bytes(parent)
                                + rvwire.packed_string(name))
    return result, rvdata.guid_text(body) if len(body) == 16 else None


class Products(Client):
    def test_saves_are_listed_since_a_time_and_deletes_reach_the_list(self):
        clerk = self.connect("clerk")
        result, before, _ = product_list(clerk, 0)
        self.assertIn(result, (OK, UP_TO_DATE))
        before = before or 0.0
        grid = product_rows({"ModelNumber": "L1", "DashCode": "A", "stdRVStatus": "2", "HighlightModelDash": "navy",
                             "BrandName": "Brand One"},
                            {"ModelNumber": "L2", "HighlightModelDash": "Red"},
                            {"ModelNumber": "L3", "stdRVStatus": "x"})
        result, body = save(clerk, grid)
        self.assertEqual(result, OK)
        revised = rvwire.packed_string_run(body)
        self.assertEqual(len(revised), 3)
        versions = self.sql("SELECT stdEditVersion FROM Master_General WHERE ModelNumber IN ('L1','L2','L3') "
                            "ORDER BY ModelNumber").split()
        self.assertEqual([int(v) for v in versions], [int(versions[0]) + i for i in range(3)])

        result, stamp, listed = product_list(clerk, before)
        self.assertEqual(result, OK)
        self.assertGreater(stamp, before)
        cases = [
            # key, status, highlight, brand, active
            (("L1", "A"), 2, MARKED, "Brand One", 1),
            (("L2", ""), 3, UNMARKED, "", 1),  # a blank status is work in progress
            (("L3", ""), None, UNMARKED, "", 1),  # a status that is no number: as stored
        ]
        stored = self.sql("SELECT stdRVStatus FROM Master_General WHERE ModelNumber = 'L3'")
        for (key, status, highlight, brand, active), text in zip(cases, revised):
            status = int(stored) if status is None else status
            with self.subTest(key=key):
                entry = listed[key]
                self.assertEqual(entry["name"], "Name " + key[0])
                self.assertEqual((entry["status"], entry["highlight"], entry["brand"], entry["active"]),
                                 (status, highlight, brand, active))
                # The reply's revision text is the time the list holds.
                self.assertEqual(entry["revised"], float(text))
        # Nothing changed since the list's own time.
        self.assertEqual(product_list(clerk, stamp)[0], UP_TO_DATE)

        # A row saved with the deleted status and a product deleted by 1016
        # both come back as inactive entries.
        self.assertEqual(save(clerk, product_rows({"ModelNumber": "L2", "stdDBStatusCode": "4"}))[0], OK)
        keys = rvdata.product_grid()
        keys.add_row(ModelNumber="L3", DashCode="")
        self.assertEqual(clerk.request(1016, b"\x01" + keys.to_bytes())[0], OK)
        self.assertEqual(self.sql("SELECT COUNT(*) FROM Master_General WHERE ModelNumber = 'L3'"), "0\n")
        result, later, listed = product_list(clerk, stamp)
        self.assertEqual(result, OK)
        self.assertEqual({key for key, e in listed.items() if not e["active"]}, {("L2", ""), ("L3", "")})

        # Both lists in one request: only the non-negative times are asked for.
        result, body = clerk.request(1075, struct.pack("<dd", stamp, -1))
        self.assertEqual(result, OK)
        reader = Reader(body)
        self.assertEqual(reader.unpack("<i"), OK)
        self.assertEqual({e["model"] for e in rvdata.read_product_list(reader)[1]}, {"L2", "L3"})
        self.assertEqual(reader.left(), 0)
        result, body = clerk.request(1075, struct.pack("<dd", later, -1))
        self.assertEqual((result, body), (OK, struct.pack("<i", UP_TO_DATE)))
        result, body = clerk.request(1075, struct.pack("<dd", -1, 0))
        self.assertEqual(result, OK)
        (sheet_result,) = struct.unpack("<i", body)
        self.assertGreaterEqual(sheet_result, 3000, "no sheet is open")

    def test_master_rows_carry_their_addresses_by_company_type(self):
        clerk = self.connect("clerk")
        (added, vendor), (again, rep) = (add_address(clerk, True, rvdata.company_type_guid(1), "Vendor Ltd"),
                                          add_address(clerk, True, rvdata.company_type_guid(3), "Rep Inc"))
        self.assertTrue(answered(added) and answered(again), (added, again))
        self.assertTrue(vendor and rep and vendor != rep)
        grid = product_rows({"ModelNumber": "ADDR", "AddrVendorLCCompany": vendor, "AddrUSRepCompany": rep},
                            {"ModelNumber": "NOADDR"})
        self.assertEqual(save(clerk, grid)[0], OK)
        ask = rvdata.product_grid(PRODUCT_FIELDS)
        for model in ("ADDR", "NOADDR", "MISSING"):
            ask.add_row(ModelNumber=model)
        for name, tail in (("without the optional tail", b""),
                           ("with the tail", b"\x00" + b"\0" * 8 + b"\x00")):
            with self.subTest(name):
                result, rows = load(clerk, ask, tail=tail)
                self.assertEqual(result, OK)
                self.assertEqual(rows.cell(rows.find("ADDR", ""), "stdProductName"), "Name ADDR")
                column = rows.col("CompanyName", "Address")
                self.assertGreaterEqual(column, 0, rows.columns)
                self.assertEqual(rows.columns[column][3], 2, "a dynamic table")
                cell = rows.cell(rows.find("ADDR", ""), "CompanyName", "Address")
                self.assertEqual([rvdata.item(cell, n) for n in (1, 2, 3)], ["Vendor Ltd", "", "Rep Inc"])
                self.assertEqual(rvdata.item(rows.cell(rows.find("NOADDR", ""), "CompanyName", "Address"), 1), "")

    def test_large_grids_travel_deflated_both_ways(self):
        clerk = self.connect("clerk")
        grid = product_rows(*({"ModelNumber": "BIG%03d" % i, "stdProductName": "Product %03d " % i + "x" * 25}
                              for i in range(400)))
        request = grid.to_bytes()
        self.assertEqual(struct.unpack_from("<i", request, 4)[0], -1, "the request's grid is deflated")
        result, body = save(clerk, grid)
        self.assertEqual(result, OK)
        self.assertEqual(len(rvwire.packed_string_run(body)), 400)
        ask = rvdata.product_grid([("stdProductName", DT_STRING)])
        for i in range(400):
            ask.add_row(ModelNumber="BIG%03d" % i)
        result, body = clerk.request(1020, b"\x01" + ask.to_bytes())
        self.assertEqual(result, OK)
        self.assertEqual(struct.unpack_from("<i", body, 4)[0], -1, "the reply's grid is deflated")
        rows = rvdata.Grid.read(Reader(body))
        self.assertEqual(len(rows.rows), 400)
        self.assertEqual(rows.cell(rows.find("BIG123", ""), "stdProductName"), "Product 123 " + "x" * 25)
        self.assertEqual(self.sql("SELECT COUNT(*) FROM Master_General WHERE ModelNumber LIKE 'BIG%'"), "400\n")

    def test_rights_decide_who_reads_saves_and_deletes(self):
        boss = self.connect("boss")
        self.assertEqual(save(boss, product_rows({"ModelNumber": "R1"}))[0], OK)
        viewer, outsider = self.connect("viewer"), self.connect("outsider")
        keys = rvdata.product_grid([("stdProductName", DT_STRING)])
        keys.add_row(ModelNumber="R1")
        for conn, can_read in ((viewer, True), (outsider, False)):
            with self.subTest(user=conn.user):
                self.assertEqual(save(conn, product_rows({"ModelNumber": "R1", "stdProductName": "changed"}))[0],
                                 NO_RIGHTS)
                self.assertEqual(conn.request(1016, b"\x01" + keys.to_bytes())[0], NO_RIGHTS)
                result, rows = load(conn, keys)
                self.assertEqual(result, OK if can_read else NO_RIGHTS)
                if can_read:
                    self.assertEqual(rows.cell(0, "stdProductName"), "Name R1")
                listed = product_list(conn, 0)[0]
                self.assertIn(listed, (OK, UP_TO_DATE) if can_read else (NO_RIGHTS,))
        self.assertEqual(self.sql("SELECT stdProductName FROM Master_General WHERE ModelNumber = 'R1'"), "Name R1\n")


# -- addresses, categories, rates, pictures

def address_lists(conn, companies_since, contacts_since):
    result, body = conn.request(1044, struct.pack("<dd", companies_since, contacts_since))
    reader, lists = Reader(body), []
    for _ in range(2):
        if reader.left() == 0:
            break
        flag = reader.unpack("<B")
        lists.append(rvdata.read_address_list(reader) if flag == 1 else None)
    return result, lists, reader.left()


class Addresses(Client):
    def test_addresses_are_listed_saved_filled_and_deactivated(self):
        clerk = self.connect("clerk")
        result, lists, rest = address_lists(clerk, LATER, LATER)
        self.assertEqual((result, rest), (UP_TO_DATE, 0))
        self.assertEqual([len(entries) for _, _, entries in lists], [0, 0], "two empty lists")

        # A saved grid comes back with the new company's identifier.
        grid = rvdata.address_grid()
        grid.add_row(CompanyID=rvdata.NULL_GUID, ContactID=rvdata.NULL_GUID,
                     CompanyType=rvdata.company_type_guid(2), CompanyName="Acme Corp", CompanyCity="Oslo")
        result, body = clerk.request(1031, grid.to_bytes())
        self.assertTrue(answered(result), result)
        saved = rvdata.Grid.read(Reader(body))
        company = saved.cell(0, "CompanyID")
        self.assertNotEqual(company, rvdata.NULL_GUID)
        self.assertEqual(self.sql("SELECT CompanyName, CompanyCity FROM Master_Companies WHERE CompanyName = "
                                  "'Acme Corp'"), "Acme Corp|Oslo\n")
        result, contact = add_address(clerk, False, company, "Jo Smith")
        self.assertTrue(answered(result), result)

        result, lists, _ = address_lists(clerk, 0, 0)
        self.assertEqual(result, OK)
        companies, contacts = lists[0][2], lists[1][2]
        self.assertIn(company, {c[0] for c in companies})
        entry = {c[0]: c for c in contacts}[contact]
        self.assertEqual((entry[1], entry[3], entry[4], entry[5]["ContactName"]), (company, 1, 1, "Jo Smith"))

        # The grid naming the company and its contact is filled, also once
        # they are deactivated; reactivated, they are listed active again.
        ask = rvdata.address_grid()
        ask.add_row(CompanyID=company, ContactID=contact, CompanyType=rvdata.company_type_guid(2))
        for step, code in (("deleted", 1037), ("reactivated", 1048)):
            with self.subTest(step):
                self.assertTrue(answered(clerk.request(code, b"\x01" + rvdata.guid_bytes(company))[0]))
                result, body = clerk.request(1025, ask.to_bytes())
                self.assertTrue(answered(result), result)
                filled = rvdata.Grid.read(Reader(body))
                self.assertEqual((filled.cell(0, "CompanyName"), filled.cell(0, "ContactName")),
                                 ("Acme Corp", "Jo Smith"))
                _, lists, _ = address_lists(clerk, 0, LATER)
                active = {c[0]: c[3] for c in lists[0][2]}[company]
                self.assertEqual(active, 1 if code == 1048 else 0)


class Categories(Client):
    def category_grid(self, *rows):
        grid = rvdata.category_grid()
        for ident, name, status in rows:
            grid.add_row(ID=ident, CategoryName=name, stdDBStatusCode=str(status))
        return grid

    def categories(self, conn, since=0.0):
        result, body = conn.request(1049, struct.pack("<d", since))
        return (result,) + (rvdata.read_category_list(Reader(body)) if result == OK else (None, []))

    def test_categories_are_added_renamed_deleted_and_added_again(self):
        clerk = self.connect("clerk")
        result, body = clerk.request(1051, rvwire.packed_string("Garden"))
        self.assertTrue(answered(result), result)
        garden = rvdata.guid_text(body)
        self.assertEqual(clerk.request(1051, rvwire.packed_string("garden")), (CATEGORY_EXISTS, body))
        result, stamp, listed = self.categories(clerk)
        self.assertEqual(result, OK)
        self.assertIn((garden, "Garden", True), listed)
        self.assertEqual(self.categories(clerk, stamp)[0], UP_TO_DATE)

        # A product filed under the category is listed with its name, and
        # with the new name once the category is renamed.
        self.assertEqual(save(clerk, product_rows({"ModelNumber": "CAT1", "RVCategory": garden},
                                                  {"ModelNumber": "CAT2", "RVCategory": garden}))[0], OK)
        gone = rvdata.product_grid()
        gone.add_row(ModelNumber="CAT2", DashCode="")
        self.assertEqual(clerk.request(1016, b"\x01" + gone.to_bytes())[0], OK)
        _, since, listed = product_list(clerk, 0)
        self.assertEqual(listed[("CAT1", "")]["category"], "Garden")
        result, body = clerk.request(1050, self.category_grid((garden, "Yard", 1)).to_bytes())
        self.assertTrue(answered(result), result)
        self.assertEqual(rvdata.Grid.read(Reader(body)).cell(0, "CategoryName"), "Yard")
        result, _, listed = product_list(clerk, since)
        self.assertEqual(result, OK)
        self.assertEqual(listed[("CAT1", "")]["category"], "Yard")
        self.assertEqual(listed[("CAT2", "")]["active"], 0, "a deleted product stays deleted")

        # Deleted, it stays in the list as inactive; added again by name it
        # keeps its identifier.
        self.assertTrue(answered(clerk.request(1052, self.category_grid((garden, "Yard", 1)).to_bytes())[0]))
        self.assertIn((garden, "Yard", False), self.categories(clerk)[2])
        result, body = clerk.request(1051, rvwire.packed_string("YARD"))
        self.assertTrue(answered(result) and result != CATEGORY_EXISTS, result)
        self.assertEqual(body, rvdata.guid_bytes(garden))
        self.assertIn((garden, "Yard", True), self.categories(clerk)[2])


class Rates(Client):
    def test_rates_are_stored_and_loaded_by_table(self):
        clerk = self.connect("clerk")
        grid = rvdata.rate_grid()
        for table, name, value in (("Freight", "Sea", "1.5"), ("Freight", "Air", "4.25"), ("Duty", "EU", "0.1")):
            grid.add_row(RateTable=table, RateName=name, FriendlyName=name + " rate", RateValue=value,
                         RateDate="46000", RateDefault="0")
        self.assertTrue(answered(clerk.request(1030, grid.to_bytes())[0]))
        ask = rvdata.rate_grid()
        ask.add_row(RateTable="Freight")
        result, body = clerk.request(1022, ask.to_bytes())
        self.assertEqual(result, OK)
        loaded = rvdata.Grid.read(Reader(body))
        rates = {(loaded.cell(r, "RateName"), float(loaded.cell(r, "RateValue"))) for r in range(len(loaded.rows))
                 if loaded.cell(r, "RateName")}
        self.assertEqual(rates, {("Sea", 1.5), ("Air", 4.25)})


def set_picture(conn, model, dash, field, data, file_time, table="Master_General"):
    return conn.request(1035, rvdata.picture_info(table, model, dash, field, file_time) + data)[0]


def delete_picture(conn, model, dash, field, table="Master_General"):
    return conn.request(1036, rvdata.picture_info(table, model, dash, field))[0]


def picture_path(name):
    return os.path.join(ROOT, "Pictures", DATABASE + ".PC5", name)


# 1 January 2024 00:00 UTC as a file time with its low 32 bits cleared.
FILE_TIME = (((1704067200 * 10000000) + 116444736000000000) >> 32) << 32


class Pictures(Client):
    def test_pictures_are_stored_under_their_name_with_their_time(self):
        clerk = self.connect("clerk")
        cases = [
            # model, dash, field, the file's name
            ("AB\\12", "01", "MainPicture", "AB%12 (01) - Master_General.jpg"),
            ("12-345", "A/B", "Picture_02", "12-345 (A^B) - Master_General {Picture_02}.jpg"),
            ("P%1", "", "MainPicture", "P%1 () - Master_General.jpg"),
        ]
        for model, dash, field, name in cases:
            with self.subTest(name):
                self.assertEqual(set_picture(clerk, model, dash, field, b"JPEG" + name.encode(), FILE_TIME), OK)
                path = picture_path(name)
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"JPEG" + name.encode())
                seconds = subprocess.run(["stat", "-c", "%Y", path], capture_output=True, text=True).stdout
                self.assertEqual(int(seconds), (FILE_TIME - 116444736000000000) // 10000000)
                self.assertEqual(delete_picture(clerk, model, dash, field), OK)
                self.assertFalse(os.path.exists(path))
                self.assertEqual(delete_picture(clerk, model, dash, field), BAD_NAME, "deleted already")
        # An empty picture writes nothing.
        self.assertEqual(set_picture(clerk, "EMPTY", "", "MainPicture", b"", FILE_TIME), OK)
        self.assertFalse(os.path.exists(picture_path("EMPTY () - Master_General.jpg")))

    def test_names_that_name_a_folder_and_callers_without_the_right_are_refused(self):
        clerk, viewer = self.connect("clerk"), self.connect("viewer")
        cases = [
            # caller, model, dash, field, result
            (clerk, "..", "", "MainPicture", BAD_NAME),
            (clerk, ".", "", "MainPicture", BAD_NAME),
            (clerk, "A", "..", "MainPicture", BAD_NAME),
            (clerk, "A", "", "..", BAD_NAME),
            (clerk, "A\0B", "", "MainPicture", BAD_NAME),
            (viewer, "A", "", "MainPicture", NO_RIGHTS),
        ]
        for conn, model, dash, field, expected in cases:
            with self.subTest(user=conn.user, model=model, dash=dash, field=field):
                self.assertEqual(set_picture(conn, model, dash, field, b"DATA", FILE_TIME), expected)
                self.assertEqual(delete_picture(conn, model, dash, field), expected)
        folder = os.path.join(ROOT, "Pictures", DATABASE + ".PC5")
        stored = os.listdir(folder) if os.path.isdir(folder) else []
        self.assertFalse([n for n in stored if n.startswith(("A ", ". ", ".. ", "A\0"))], stored)
        self.assertFalse(os.path.exists(os.path.join(ROOT, "Pictures", "A () - Master_General.jpg")))

    def test_an_alternate_picture_becomes_the_sheets_picture(self):
        clerk = self.connect("clerk")

        def select(index):
            return clerk.request(1118, b"".join(rvwire.packed_string(t) for t in ("ALT", "1", "MainPicture"))
                                 + struct.pack("<i", index))[0]

        self.assertEqual(set_picture(clerk, "ALT", "1", "Picture_02", b"SECOND", FILE_TIME), OK)
        self.assertEqual(select(2), NO_SHEET)
        open_sheet(clerk, SHEET)
        self.assertEqual(select(2), OK)
        target = picture_path("ALT (1) - %s.jpg" % SHEET_TABLE)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"SECOND")
        self.assertEqual(select(5), OK, "a picture that is not there changes nothing")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"SECOND")


# -- products of a sheet

def sheet_version(name):
    """The version the client's copy of the sheet names in its header."""
    with open(os.path.join(ROOT, "System", "Forms", name + ".rvx"), "rb") as f:
        header = f.read(4096)
    found = re.search(rb"<FileVersion>([0-9A-Fa-f]{8})</FileVersion>", header)
    version = int(found.group(1), 16) << 32
    # The header carries the version's 64 bits as a signed number.
    return version - (1 << 64) if version >= 1 << 63 else version


def open_sheet(conn, name):
    """Opens the sheet; the connection's requests then name it and its version."""
    result = conn.request(1013, rvwire.packed_string(name) + b"\0" * 8)[0]
    if result != OK:
        raise AssertionError("the sheet %s did not open: %d" % (name, result))
    conn.sheet, conn.sheet_version = name, sheet_version(name)


def sheet_rows(table, *rows):
    grid = rvdata.product_grid([("stdLastRevised", DT_STRING), ("stdRVStatus", DT_STRING),
                                ("Price", rvdata.DT_CURRENCY)], table=table)
    for model, status in rows:
        grid.add_row(ModelNumber=model, stdRVStatus=status, Price="2.5")
    return grid


class Sheets(Client):
    def test_both_lists_and_both_grids_of_a_sheet(self):
        clerk = self.connect("clerk")
        vendor = add_address(clerk, True, rvdata.company_type_guid(2), "Sheet Vendor")[1]
        self.assertEqual(save(clerk, product_rows({"ModelNumber": "SH1", "AddrVendorDomCompany": vendor}))[0], OK)
        open_sheet(clerk, SHEET)
        result, body = save(clerk, sheet_rows(SHEET_TABLE, ("SH1", "3"), ("SH2", "1")), master=False)
        self.assertEqual(result, OK)
        self.assertEqual(len(rvwire.packed_string_run(body)), 2)
        self.assertEqual(self.sql("SELECT ModelNumber, Price FROM %s ORDER BY ModelNumber" % SHEET_TABLE),
                         "SH1|2.5\nSH2|2.5\n")

        # 1075 with both times: the master's part, then the sheet's.
        result, body = clerk.request(1075, struct.pack("<dd", 0, 0))
        self.assertEqual(result, OK)
        reader = Reader(body)
        parts = []
        for _ in range(2):
            self.assertEqual(reader.unpack("<i"), OK)
            parts.append({e["model"]: e for e in rvdata.read_product_list(reader)[1]})
        self.assertEqual(reader.left(), 0)
        self.assertIn("SH1", parts[0])
        self.assertEqual(set(parts[1]), {"SH1", "SH2"})
        self.assertEqual((parts[1]["SH1"]["status"], parts[1]["SH2"]["status"]), (3, 1))
        _, sheet_stamp, _ = product_list(clerk, 0, master=False)
        result, body = clerk.request(1075, struct.pack("<dd", -1, sheet_stamp))
        self.assertEqual((result, body), (OK, struct.pack("<i", UP_TO_DATE)))

        # 1076: the master grid with its address columns, then the sheet grid.
        master = rvdata.product_grid(PRODUCT_FIELDS)
        master.add_row(ModelNumber="SH1")
        sheet = sheet_rows(SHEET_TABLE, ("SH1", ""))
        result, body = clerk.request(1076, master.to_bytes() + sheet.to_bytes() + b"\x00" + b"\0" * 8 + b"\x00")
        self.assertEqual(result, OK)
        reader = Reader(body)
        master_rows, sheet_rows_read = rvdata.Grid.read(reader), rvdata.Grid.read(reader)
        self.assertEqual(reader.left(), 0)
        self.assertEqual(rvdata.item(master_rows.cell(0, "CompanyName", "Address"), 2), "Sheet Vendor")
        self.assertEqual(master_rows.columns[master_rows.col("CompanyName", "Address")][3], 2)
        self.assertEqual(sheet_rows_read.cell(0, "stdRVStatus"), "3")
        self.assertEqual(sheet_rows_read.col("CompanyName", "Address"), -1, "sheet grids get no address columns")

    def test_quoted_products_are_recorded_in_the_history_once(self):
        clerk = self.connect("clerk")
        # "QuoteTime" is also a column of the history: a table of that name
        # must not be taken for the column.
        for name, table in ((SHEET, SHEET_TABLE), (QUOTE_TIME_SHEET, "QuoteTime")):
            open_sheet(clerk, name)
            result = save(clerk, sheet_rows(table, ("H1", "2"), ("H2", "2"), ("H3", "3")), master=False)[0]
            self.assertEqual(result, OK, name)
        names = [DATABASE, "Nowhere", "..\\Admin", ""]
        payload = struct.pack("<i", len(names)) + b"".join(rvwire.word_string(n) for n in names)
        query = ("SELECT SheetName, ModelNumber FROM Sheet_History WHERE ModelNumber LIKE 'H_' "
                 "ORDER BY SheetName, ModelNumber")
        expected = "QuoteTime|H1\nQuoteTime|H2\n%s|H1\n%s|H2\n" % (SHEET_TABLE, SHEET_TABLE)
        for run in ("first", "again"):
            with self.subTest(run):
                self.assertEqual(clerk.request(1122, payload), (OK, b""))
                self.assertEqual(self.sql(query), expected)
        # The caller's own session is untouched: it still saves to its sheet.
        self.assertEqual(save(clerk, sheet_rows("QuoteTime", ("H4", "1")), master=False)[0], OK)
        self.assertEqual(self.connect().request(1122, payload)[0], NOT_LOGGED_ON)


# -- who is refused

def sample_payloads():
    """A well-formed payload of every request of this file."""
    keys = rvdata.product_grid()
    keys.add_row(ModelNumber="X", DashCode="")
    picture = rvdata.picture_info("Master_General", "X", "", "MainPicture")
    return [
        (1014, b"\x01" + struct.pack("<d", 0)),
        (1075, struct.pack("<dd", 0, -1)),
        (1020, b"\x01" + keys.to_bytes()),
        (1076, keys.to_bytes() + keys.to_bytes()),
        (1029, b"\x01\x00" + keys.to_bytes() + b"\x01"),
        (1016, b"\x01" + keys.to_bytes()),
        (1044, struct.pack("<dd", 0, 0)),
        (1025, rvdata.address_grid().to_bytes()),
        (1031, rvdata.address_grid().to_bytes()),
        (1032, b"\x01" + rvdata.guid_bytes(rvdata.company_type_guid(1)) + rvwire.packed_string("Nobody")),
        (1037, b"\x01" + rvdata.guid_bytes(rvdata.NULL_GUID)),
        (1048, b"\x01" + rvdata.guid_bytes(rvdata.NULL_GUID)),
        (1049, struct.pack("<d", 0)),
        (1050, rvdata.category_grid().to_bytes()),
        (1051, rvwire.packed_string("Refused")),
        (1052, rvdata.category_grid().to_bytes()),
        (1022, rvdata.rate_grid().to_bytes()),
        (1030, rvdata.rate_grid().to_bytes()),
        (1035, picture + b"DATA"),
        (1036, picture),
        (1118, b"".join(rvwire.packed_string(t) for t in ("X", "", "MainPicture")) + struct.pack("<i", 2)),
    ]


# A caller without a current database gets the handlers' own answer.
WITHOUT_DATABASE = (NO_DATABASE,)


class Refusals(Client):
    def test_callers_without_log_on_or_database_are_refused_and_nothing_changes(self):
        counts = "SELECT (SELECT COUNT(*) FROM Master_Companies), (SELECT COUNT(*) FROM Master_General)"
        before = self.sql(counts)
        anonymous = self.connect()
        no_database = self.connect("clerk", database=None)
        lost = self.connect("clerk", database=None)
        self.assertGreaterEqual(lost.request(1017, rvwire.packed_string("Nowhere"))[0], 3000)
        for code, payload in sample_payloads():
            for conn, expected in ((anonymous, (NOT_LOGGED_ON,)), (no_database, WITHOUT_DATABASE),
                                   (lost, WITHOUT_DATABASE)):
                with self.subTest(code=code, user=conn.user or "none"):
                    self.assertIn(conn.request(code, payload)[0], expected)
        self.assertEqual(self.sql(counts), before)
        self.assertFalse(os.path.exists(picture_path("X () - Master_General.jpg")))


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, SHEET_TOOL = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main(verbosity=2)
