"""The Update task run by the real server: the server loads Update.rtp from
its programs folder, runs it on request with a saved AltUpdateSite, and the
task installs the signed site's files into the server's System folder.

    update_server_test.py <RVEnterpriseServer> <rv_fixture_users> <Update.rtp> <server tests folder>
"""

import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import zipfile
import zlib

PROGRAM = USERS_TOOL = PLUGIN = None
OK = 2000
PRODUCT_KEY = "HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise"


class Site:
    """A signed update site served on a free loopback port."""

    def __init__(self, folder, key, app_type):
        self.www = os.path.join(folder, "www")
        self.requests = []
        files = [("Quote", ".rvx.apz", "x/2024/forms/", b"s" * 5000, True),
                 ("tool", ".so", "x/2024/bin/", b"program bytes", False)]
        paths, exts, entries = [], [], []
        for i, (name, ext, path, content, packed) in enumerate(files):
            published = os.path.join(self.www, "2024", path, "%s(7FFFFFFF00000000)%s" % (name, ext))
            os.makedirs(os.path.dirname(published), exist_ok=True)
            data = struct.pack("<i", len(content)) + zlib.compress(content) if packed else content
            with open(published, "wb") as f:
                f.write(data)
            paths.append(path)
            exts.append(ext)
            entries.append('<File name="%s" version="7FFFFFFF00000000" path="%d" url="0" ext="%d" sha256="%s"/>'
                           % (name, i, i, hashlib.sha256(data).hexdigest()))
        handler = self.handler()
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        xml = ('<?xml version="1.0"?>\n<Filelist><Paths>%s</Paths><URLs><URL value="http://127.0.0.1:%d/2024"/></URLs>'
               "<Extensions>%s</Extensions><Files>%s</Files></Filelist>\n"
               % ("".join('<Path value="%s"/>' % p for p in paths), self.port,
                  "".join('<Extension value="%s"/>' % e for e in exts), "".join(entries)))
        lists = os.path.join(self.www, "2024", "_lists", app_type.lower())
        os.makedirs(lists)
        listing = os.path.join(lists, "files.xml")
        with open(listing, "w") as f:
            f.write(xml)
        subprocess.check_call(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", listing,
                               "-out", listing + ".sig"])
        with zipfile.ZipFile(os.path.join(lists, "files.zip"), "w") as z:
            z.write(listing, "files.xml")
            z.write(listing + ".sig", "files.xml.sig")
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def handler(self):
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site.www, **kwargs)

            def log_message(self, *args):
                site.requests.append(self.path)

        return Handler

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class UpdateThroughTheServer(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rv_update_server_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        programs = os.path.join(self.folder, "programs")
        os.makedirs(programs)
        for name in ("RVEnterpriseServer", "libRVSystem.so"):
            shutil.copy2(os.path.join(os.path.dirname(PROGRAM), name), programs)
        shutil.copy2(PLUGIN, os.path.join(programs, "Update.rtp"))
        self.root = os.path.join(self.folder, "root")
        os.makedirs(os.path.join(self.root, "Admin"))
        subprocess.check_call([USERS_TOOL, os.path.join(self.root, "Admin", "RVUsers.bin"), "boss:pw2:admin"])
        key = os.path.join(self.folder, "key.pem")
        public = os.path.join(self.folder, "public.pem")
        subprocess.check_call(["openssl", "genpkey", "-algorithm", "ed25519", "-out", key],
                              stderr=subprocess.DEVNULL)
        subprocess.check_call(["openssl", "pkey", "-in", key, "-pubout", "-out", public])
        self.env = test_environment(self.folder)
        with open(self.env["RAVLEN_REGISTRY"], "w") as f:
            f.write("[%s]\nUpdatePublicKey=s:%s\n" % (PRODUCT_KEY, public))
        # The server's edition names itself "RVServer"; the site's folder is its lower case.
        self.site = Site(self.folder, key, "RVServer")
        self.addCleanup(self.site.close)
        self.server = Server(os.path.join(programs, "RVEnterpriseServer"), self.folder, self.root, env=self.env).start()
        self.addCleanup(self.server.stop)

    def test_the_server_runs_the_task_and_it_installs_the_signed_files(self):
        boss = rvwire.Connection(self.server.port)
        self.addCleanup(boss.close)
        boss.user = "boss"
        self.assertEqual(boss.request(1003, rvwire.packed_string("pw2"))[0], OK)
        params = ('<?xml version="1.0"?><TaskParams Name="Update">'
                  '<Param Name="AltUpdateSite" ParamType="tptString">127.0.0.1:%d</Param></TaskParams>'
                  % self.site.port)
        schedule = '<TaskTimer TaskName="Update"></TaskTimer>'
        self.assertEqual(boss.request(1092, rvwire.word_strings("Update", params, schedule))[0], OK)
        self.assertEqual(boss.request(1093, rvwire.word_strings("Update"))[0], OK)
        self.assertTrue(wait_until(lambda: "Completed: (" in rvwire.task_log(boss, "Update"), 60), rvwire.task_log(boss, "Update"))
        log = rvwire.task_log(boss, "Update")
        self.assertIn("-----Update Started-----", log)
        self.assertIn("Completed: (-3)", log)
        system = os.path.join(self.root, "System")
        with open(os.path.join(system, "forms", "Quote.rvx"), "rb") as f:
            self.assertEqual(f.read(), b"s" * 5000)
        with open(os.path.join(system, "bin", "tool.so"), "rb") as f:
            self.assertEqual(f.read(), b"program bytes")
        self.assertTrue(os.path.exists(os.path.join(system, "bin", "files.xml.sig")))
        self.assertIn("/2024/_lists/rvserver/files.zip", self.site.requests)
        self.assertEqual(os.listdir(os.path.join(self.root, "Temp")), [])


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, PLUGIN, tests = sys.argv[1:5]
    del sys.argv[1:5]
    sys.path.insert(0, tests)
    import rvwire
    from server_fixture import Server, test_environment, wait_until
    unittest.main()
