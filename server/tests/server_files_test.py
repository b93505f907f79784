"""The engine's file transfers over the real server, from a client written
from the protocol's description: a file read back byte for byte (checked
with cmp) by its time, names that leave the root (.., absolute names, a
link out), one rule for who reads and writes what, user preferences by
version and name, and an administrator's upload of a quote sheet that the
sheet list then names.

    server_files_test.py <RVEnterpriseServer> <rv_fixture_users> <source tree>
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import rvwire
from server_fixture import Server

PROGRAM = USERS_TOOL = TREE = None
OK, TIMES_MATCH, VERSIONS_MATCH, PREFS_OLD, PREFS_MISSING = 2000, 2003, 2008, 2017, 2018
NOT_LOGGED_ON, NO_RIGHTS, BAD_NAME, SERVER_FILE_OLDER = 3011, 3012, 3013, 3023
# Far beyond the ten seconds within which two file times are equal.
FAR = 1 << 33


def retrieve(conn, path, time=0):
    return conn.request(1011, rvwire.packed_string(path) + struct.pack("<Q", time))


def send(conn, path, data, time=0):
    return conn.request(1012, rvwire.packed_string(path) + struct.pack("<Q", time) + data)[0]


class Transfers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="rv_files_")
        cls.root = os.path.join(cls.folder, "root")
        os.makedirs(os.path.join(cls.root, "Admin"))
        subprocess.check_call([USERS_TOOL, os.path.join(cls.root, "Admin", "RVUsers.bin"), "boss:pw2:admin",
                               "clerk:pw1"])
        cls.server = Server(PROGRAM, cls.folder, cls.root).start()
        news = os.path.join(cls.root, "System", "News")
        os.makedirs(news, exist_ok=True)
        cls.news_file = os.path.join(news, "today.bin")
        with open(cls.news_file, "wb") as f:
            f.write(random.Random(34).randbytes(200000))
        cls.outside = os.path.join(cls.folder, "outside")
        os.makedirs(cls.outside)
        with open(os.path.join(cls.outside, "secret.txt"), "w") as f:
            f.write("secret")
        os.symlink(cls.outside, os.path.join(news, "out"))
        secret_setting = os.path.join(cls.root, "Admin", "Settings", "Plugins", "Mail")
        os.makedirs(secret_setting, exist_ok=True)
        with open(os.path.join(secret_setting, "Password"), "w") as f:
            f.write("hidden")
        os.chmod(os.path.join(secret_setting, "Password"), 0o600)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def connect(self, user=None, password=None):
        conn = rvwire.Connection(self.server.port)
        self.addCleanup(conn.close)
        if user:
            conn.user = user
            self.assertEqual(conn.request(1003, rvwire.packed_string(password))[0], OK)
        return conn

    def test_a_file_reads_back_whole_and_then_matches(self):
        clerk = self.connect("clerk", "pw1")
        result, body = retrieve(clerk, "RVSYSTEM\\System\\News\\today.bin")
        self.assertEqual(result, OK)
        (stamp,) = struct.unpack_from("<Q", body)
        copy = os.path.join(self.folder, "copy.bin")
        with open(copy, "wb") as f:
            f.write(body[8:])
        self.assertEqual(subprocess.run(["cmp", copy, self.news_file]).returncode, 0)
        # The client's copy carries the server's time: nothing more to send;
        # an older copy gets the file, a newer one is out of step.
        self.assertEqual(retrieve(clerk, "rvsystem\\system\\news\\TODAY.bin", stamp), (TIMES_MATCH, b""))
        self.assertEqual(retrieve(clerk, "RVSYSTEM\\System\\News\\today.bin", stamp - FAR)[1][8:], body[8:])
        self.assertEqual(retrieve(clerk, "RVSYSTEM\\System\\News\\today.bin", stamp + FAR)[0], SERVER_FILE_OLDER)
        # Without a log-on nothing is read.
        self.assertEqual(retrieve(self.connect(), "RVSYSTEM\\System\\News\\today.bin")[0], NOT_LOGGED_ON)

    def test_names_out_of_the_root_are_refused(self):
        boss = self.connect("boss", "pw2")
        for path in ("RVSYSTEM\\..\\x.txt", "RVSYSTEM\\System\\..\\..\\x.txt", "/etc/passwd",
                     "RVSYSTEM\\System\\News\\out\\secret.txt", os.path.join(self.outside, "secret.txt"),
                     "RVSYSTEM\\/etc/passwd"):
            with self.subTest(path):
                self.assertEqual(retrieve(boss, path)[0], BAD_NAME)
                self.assertEqual(send(boss, path, b"new"), BAD_NAME)
        with open(os.path.join(self.outside, "secret.txt")) as f:
            self.assertEqual(f.read(), "secret")

    def test_who_reads_and_writes_what(self):
        clerk, boss = self.connect("clerk", "pw1"), self.connect("boss", "pw2")
        cases = [
            # caller, path, write, result
            (clerk, "RVSYSTEM\\Admin\\RVUsers.bin", False, OK),
            (clerk, "RVSYSTEM\\Admin\\RVUsers.bin", True, NO_RIGHTS),
            (clerk, "RVSYSTEM\\Admin\\UserEventLogs\\clerk.log", True, OK),
            (clerk, "RVSYSTEM\\Admin\\UserEventLogs\\boss.log", False, NO_RIGHTS),
            (clerk, "RVSYSTEM\\System\\Preferences\\clerk_Options.ini", True, OK),
            (clerk, "RVSYSTEM\\System\\Preferences\\boss_Options.ini", True, NO_RIGHTS),
            (clerk, "RVSYSTEM\\System\\News\\today.bin", True, NO_RIGHTS),
            (boss, "RVSYSTEM\\Admin\\Settings\\Plugins\\Mail\\Password", False, NO_RIGHTS),
            (boss, "RVSYSTEM\\Programs\\RVServer", True, NO_RIGHTS),
            (boss, "RVSYSTEM\\System\\News\\fresh.txt", True, OK),
        ]
        for conn, path, write, expected in cases:
            with self.subTest(user=conn.user, path=path, write=write):
                if write:
                    self.assertEqual(send(conn, path, b"written"), expected)
                else:
                    result = retrieve(conn, path)[0]
                    # A file the caller may read but that is not there yet
                    # is a bad name, never a refusal.
                    self.assertIn(result, (expected, BAD_NAME) if expected == OK else (expected,))
        with open(os.path.join(self.root, "System", "Preferences", "clerk_Options.ini"), "rb") as f:
            self.assertEqual(f.read(), b"written")
        # A clerk receives the users file holding only its own definition,
        # enough to log on away from the server, as the users file's reader sees it.
        result, own = retrieve(clerk, "RVSYSTEM\\Admin\\RVUsers.bin")
        self.assertEqual(result, OK)
        copy = os.path.join(self.folder, "clerk-users.bin")
        with open(copy, "wb") as f:
            f.write(own[8:])
        read = subprocess.run([USERS_TOOL, "--read", copy, "clerk:pw1"], capture_output=True, text=True, check=True)
        self.assertEqual(read.stdout, "clerk\nlog-on ok\n")

    def test_user_preferences_by_version_and_name(self):
        preferences = os.path.join(self.root, "System", "Preferences")
        os.makedirs(preferences, exist_ok=True)
        with open(os.path.join(preferences, "clerk_Sheets.ini"), "wb") as f:
            f.write(b"[INCREMENTING_VERSION]\r\nVERSION_NUMBER=5\r\n")
        with open(os.path.join(preferences, "plain.ini"), "wb") as f:
            f.write(b"[Other]\r\nA=1\r\n")
        clerk = self.connect("clerk", "pw1")
        cases = [
            ("clerk_Sheets.ini", 4, OK), ("clerk_Sheets.ini", 5, VERSIONS_MATCH), ("clerk_Sheets.ini", 6, PREFS_OLD),
            ("plain.ini", 0, VERSIONS_MATCH), ("missing.ini", 0, PREFS_MISSING),
            ("..\\..\\Admin\\RVUsers.bin", 0, BAD_NAME), ("../plain.ini", 0, BAD_NAME), ("a/b.ini", 0, BAD_NAME),
            ("a\\b.ini", 0, BAD_NAME),
        ]
        for name, version, expected in cases:
            with self.subTest(name=name, version=version):
                result, body = clerk.request(1043, rvwire.packed_string(name) + struct.pack("<i", version))
                self.assertEqual(result, expected)
                if expected == OK:
                    self.assertEqual(body, b"[INCREMENTING_VERSION]\r\nVERSION_NUMBER=5\r\n")

    def test_uploaded_sheet_is_listed_and_reads_back(self):
        with open(os.path.join(TREE, "output", "demo", "Demo Retailer.rvx"), "rb") as f:
            sheet = f.read()
        boss, clerk = self.connect("boss", "pw2"), self.connect("clerk", "pw1")
        path = "RVSYSTEM\\System\\Forms\\Upload Check.rvx"
        self.assertEqual(send(clerk, path, sheet), NO_RIGHTS)
        self.assertEqual(send(boss, path, sheet, 0x01DA000000000000), OK)
        result, body = boss.request(1068)
        self.assertEqual(result, OK)
        self.assertIn(b"Upload Check", body)
        result, body = retrieve(clerk, path)
        self.assertEqual(result, OK)
        self.assertEqual(struct.unpack_from("<Q", body)[0], 0x01DA000000000000)
        self.assertEqual(body[8:], sheet)
        # The system list names it with its version.
        result, body = clerk.request(1047)
        self.assertEqual(result, OK)
        self.assertIn("Upload Check(", body.decode("cp1252"))


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, TREE = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
