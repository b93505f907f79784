"""The XML Import task run by the real server: the server loads XmlFeed.rtp
from its programs folder and hands it the built-in account's per-run token
and its own port; the task logs on to that server, imports the dropped file
into a new database and archives it.

    xmlfeed_server_test.py <RVEnterpriseServer> <rv_fixture_users> <XmlFeed.rtp> <server tests folder>
"""

import glob
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unittest

PROGRAM = USERS_TOOL = PLUGIN = None
OK = 2000


def products(count):
    rows = "".join('<Product ModelNumber="F%d"><GeneralInfo><ProductName>Feed %d</ProductName></GeneralInfo></Product>\n'
                   % (i, i) for i in range(count))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<RVDatabase DBName="Feed">\n'
            '<Addresses><Address CompanyType="1" CompanyName="Acme" CompanyID="a"/></Addresses>\n%s</RVDatabase>\n'
            % rows)


class XmlImportThroughTheServer(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rv_xmlfeed_server_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        programs = os.path.join(self.folder, "programs")
        os.makedirs(programs)
        for name in ("RVEnterpriseServer", "libRVSystem.so"):
            shutil.copy2(os.path.join(os.path.dirname(PROGRAM), name), programs)
        shutil.copy2(PLUGIN, os.path.join(programs, "XmlFeed.rtp"))
        self.root = os.path.join(self.folder, "root")
        self.feed = os.path.join(self.root, "Admin", "XmlFeed")
        os.makedirs(self.feed)
        subprocess.check_call([USERS_TOOL, os.path.join(self.root, "Admin", "RVUsers.bin"), "boss:pw2:admin"])
        with open(os.path.join(self.feed, "feed.xml"), "w") as f:
            f.write(products(120))
        self.server = Server(os.path.join(programs, "RVEnterpriseServer"), self.folder, self.root).start()
        self.addCleanup(self.server.stop)

    def test_the_task_logs_on_to_its_server_and_imports(self):
        boss = rvwire.Connection(self.server.port)
        self.addCleanup(boss.close)
        boss.user = "boss"
        self.assertEqual(boss.request(1003, rvwire.packed_string("pw2"))[0], OK)
        params = ('<?xml version="1.0"?><TaskParams Name="XML Import">'
                  '<Param Name="MaxRowsPerChunk" ParamType="tptInteger">100</Param></TaskParams>')
        schedule = '<TaskTimer TaskName="XML Import"></TaskTimer>'
        self.assertEqual(boss.request(1092, rvwire.word_strings("XML Import", params, schedule))[0], OK)
        self.assertEqual(boss.request(1093, rvwire.word_strings("XML Import"))[0], OK)
        self.assertTrue(wait_until(lambda: "Completed: (" in rvwire.task_log(boss, "XML Import"), 60),
                        rvwire.task_log(boss, "XML Import"))
        log = rvwire.task_log(boss, "XML Import")
        self.assertIn("-----Starting XML Import-----", log)
        self.assertIn("Completed 100.00%", log)
        self.assertNotIn("ERROR", log)
        self.assertIn("Completed: (0)", log)
        imported = os.listdir(os.path.join(self.feed, "Imported"))
        self.assertEqual(len(imported), 1, imported)
        # The server passes the description's ZipBackup (False): the file is moved.
        self.assertTrue(imported[0].startswith("feed_") and imported[0].endswith(".xml"), imported)
        with open(os.path.join(self.feed, "Imported", imported[0])) as f:
            self.assertEqual(f.read(), products(120))
        self.assertEqual(os.listdir(os.path.join(self.feed, "Working")), [])
        self.assertEqual(self.count_products("Feed"), 120)

    def count_products(self, database):
        """Master_General's rows, read from the database's own files."""
        for name in glob.glob(os.path.join(self.root, "Databases", database + ".RV5", "*")):
            try:
                with sqlite3.connect("file:%s?mode=ro" % name, uri=True) as db:
                    return db.execute("SELECT COUNT(*) FROM Master_General").fetchone()[0]
            except sqlite3.DatabaseError:
                continue
        return -1


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, PLUGIN, tests = sys.argv[1:5]
    del sys.argv[1:5]
    sys.path.insert(0, tests)
    import rvwire
    from server_fixture import Server, wait_until
    unittest.main()
