"""The server program around its engine library: the hand-over to a staged
server's bootstrap, the state file a previous engine left, a newer engine
library taken at a reboot (and the old one really unloaded), the settings
that bound connections and requests, product saves read back with the
sqlite3 shell, and saves that survive the server being killed.

    server_engine_test.py <RVEnterpriseServer> <rv_fixture_users> <rv_fixture_product_grid>
"""

import hashlib
import os
import random
import shutil
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import rvwire
from server_fixture import LISTENING, Server, test_environment, wait_until

PROGRAM = USERS_TOOL = GRID_TOOL = None
OK = 2000
PRODUCT_KEY = "HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise"


def version_stamp(major, minor, release, build):
    return b"RVFVERS\0" + struct.pack("<HHHH", major, minor, release, build)


def copy_with_version(source, target, build):
    shutil.copy2(source, target)
    stamp = target + ".stamp"
    with open(stamp, "wb") as f:
        f.write(version_stamp(5, 0, 0, build))
    subprocess.check_call(["objcopy", "--update-section", "rv_version=" + stamp, target])
    os.remove(stamp)


class Install:
    """A test folder: its registry store, a root with a users file, and an
    update key whose public half the registry names."""

    def __init__(self, test):
        self.folder = tempfile.mkdtemp(prefix="rv_engine_")
        test.addCleanup(shutil.rmtree, self.folder, True)
        self.env = test_environment(self.folder)
        self.root = os.path.join(self.folder, "root")
        self.bin = os.path.join(self.root, "System", "bin")
        self.programs = os.path.join(self.root, "Programs")
        for folder in (os.path.join(self.root, "Admin"), self.bin, self.programs):
            os.makedirs(folder, exist_ok=True)
        subprocess.check_call([USERS_TOOL, os.path.join(self.root, "Admin", "RVUsers.bin"), "boss:pw2:admin"])
        self.key = os.path.join(self.folder, "key.pem")
        subprocess.check_call(["openssl", "genpkey", "-algorithm", "ed25519", "-out", self.key])
        public = os.path.join(self.folder, "public.pem")
        subprocess.check_call(["openssl", "pkey", "-in", self.key, "-pubout", "-out", public])
        with open(self.env["RAVLEN_REGISTRY"], "w") as f:
            f.write("[%s]\nUpdatePublicKey=s:%s\n" % (PRODUCT_KEY, public))

    def sign(self, names):
        """The staging folder's signed list of names with their SHA-256."""
        # The update site's list: a file is its name and its extension by
        # number from the table.
        extensions, entries = [], []
        for name in names:
            stem, dot, ext = name.rpartition(".")
            stem, ext = (stem, dot + ext) if dot else (name, "")
            if ext not in extensions:
                extensions.append(ext)
            with open(os.path.join(self.bin, name), "rb") as f:
                entries.append('<File name="%s" version="1" path="0" url="0" ext="%d" sha256="%s"/>'
                               % (stem, extensions.index(ext), hashlib.sha256(f.read()).hexdigest()))
        listing = os.path.join(self.bin, "files.xml")
        with open(listing, "w") as f:
            f.write('<Filelist><Paths><Path value="bin/"/></Paths><URLs><URL value="http://127.0.0.1"/></URLs>'
                    "<Extensions>%s</Extensions><Files>%s</Files></Filelist>\n"
                    % ("".join('<Extension value="%s"/>' % e for e in extensions), "".join(entries)))
        subprocess.check_call(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", self.key, "-in", listing,
                               "-out", listing + ".sig"])

    def server(self, program=None, extra=("--trace",)):
        return Server(program or PROGRAM, self.folder, self.root, extra=extra, env=self.env)

    def set_server_pref(self, name, value):
        path = os.path.join(self.root, "Admin", "Settings", "ServerPrefs", name + ".rgf")
        with open(path, "wb") as f:
            f.write(b"Integer\r\n4\r\n%d\r\n" % value)


class HandOver(unittest.TestCase):
    def test_hand_over_to_the_bootstrap(self):
        bootstrap = "#!/bin/sh\necho ran > \"$0.ran\"\n"
        cases = [
            # name, staged build, bootstrap, signed names, NoBootStrap.txt, hands over
            ("newer server, signed, bootstrap there", 9, "exec", ["RVEnterpriseServer", "RVBootStrap"], False, True),
            ("same version", 1, "exec", ["RVEnterpriseServer", "RVBootStrap"], False, False),
            ("hand-over switched off", 9, "exec", ["RVEnterpriseServer", "RVBootStrap"], True, False),
            ("no bootstrap", 9, None, ["RVEnterpriseServer"], False, False),
            ("server not in the signed list", 9, "exec", ["RVBootStrap"], False, False),
            ("bootstrap that cannot start", 9, "noexec", ["RVEnterpriseServer", "RVBootStrap"], False, False),
        ]
        for name, build, boot, signed, switched_off, hands_over in cases:
            with self.subTest(name):
                install = Install(self)
                copy_with_version(PROGRAM, os.path.join(install.bin, "RVEnterpriseServer"), build)
                marker = os.path.join(install.bin, "RVBootStrap.ran")
                if boot:
                    path = os.path.join(install.bin, "RVBootStrap")
                    with open(path, "w") as f:
                        f.write(bootstrap)
                    os.chmod(path, 0o755 if boot == "exec" else 0o644)
                install.sign(signed)
                if switched_off:
                    open(os.path.join(install.programs, "NoBootStrap.txt"), "w").close()
                proc = subprocess.run([PROGRAM, "-rs", "--root", install.root, "--port", "0", "--bind", "127.0.0.1",
                                       "--trace"], env=install.env, capture_output=True, text=True,
                                      errors="replace", timeout=60, input=None) if hands_over else None
                if hands_over:
                    self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
                    self.assertNotIn("listening on port", proc.stdout)
                    self.assertTrue(wait_until(lambda: os.path.exists(marker)), proc.stderr)
                    log = Server(PROGRAM, install.folder, install.root).server_log()
                    self.assertIn("Halting Server", log)
                    continue
                server = install.server().start()
                conn = rvwire.Connection(server.port)
                self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)
                conn.close()
                server.stop()
                self.assertFalse(os.path.exists(marker))
                if boot == "noexec":
                    self.assertTrue(any("could not be started" in line for line in server.lines), server.lines)


class SavedState(unittest.TestCase):
    def test_state_file_is_taken_only_when_it_is_the_servers_own(self):
        cases = [
            # name, make the file, trace line expected
            ("own file the engine cannot load", "own", "The saved state could not be loaded"),
            ("readable by others", "shared", "others may read or write it"),
            ("a link to another file", "link", "cannot be opened"),
            ("a folder", "folder", "is not a regular file"),
        ]
        for name, kind, expected in cases:
            with self.subTest(name):
                install = Install(self)
                state = os.path.join(install.programs, "SaveState.bin")
                outside = os.path.join(install.folder, "elsewhere.bin")
                with open(outside, "wb") as f:
                    f.write(b"not the server's")
                if kind == "link":
                    os.symlink(outside, state)
                elif kind == "folder":
                    os.mkdir(state)
                else:
                    with open(state, "wb") as f:
                        f.write(b"\x07garbage state")
                    os.chmod(state, 0o600 if kind == "own" else 0o644)
                server = install.server().start()
                conn = rvwire.Connection(server.port)
                self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)
                conn.close()
                server.stop()
                self.assertTrue(any(expected in line for line in server.lines), "\n".join(server.lines))
                self.assertFalse(os.path.lexists(state))
                self.assertTrue(os.path.exists(outside))


class LibraryReload(unittest.TestCase):
    def test_newer_library_is_in_use_after_a_reboot_and_the_old_one_is_gone(self):
        install = Install(self)
        programs = os.path.join(install.folder, "programs")
        os.makedirs(programs)
        program = os.path.join(programs, "RVEnterpriseServer")
        shutil.copy2(PROGRAM, program)
        library = os.path.join(os.path.dirname(PROGRAM), "libRVSystem.so")
        shutil.copy2(library, os.path.join(programs, "libRVSystem.so"))
        server = install.server(program).start()
        self.addCleanup(server.stop)
        copy_with_version(library, os.path.join(install.bin, "libRVSystem.so"), 7)
        install.sign(["libRVSystem.so"])
        boss = rvwire.Connection(server.port)
        self.addCleanup(boss.close)
        boss.user = "boss"
        self.assertEqual(boss.request(1003, rvwire.packed_string("pw2"))[0], OK)
        self.assertEqual(boss.request(1071)[0], OK)
        self.assertTrue(any("Using Updated RVSystem.dll" in line for line in server.lines))
        with open("/proc/%d/maps" % server.pid()) as f:
            mapped = [line.strip() for line in f if "libRVSystem.so" in line]
        self.assertTrue(mapped)
        for line in mapped:
            self.assertNotIn("(deleted)", line)
            self.assertIn(programs, line)
        with open(os.path.join(programs, "libRVSystem.so"), "rb") as f, \
                open(os.path.join(install.bin, "libRVSystem.so"), "rb") as g:
            self.assertEqual(hashlib.sha256(f.read()).digest(), hashlib.sha256(g.read()).digest())
        self.assertEqual(boss.request(1002, struct.pack("<i", 1))[0], OK)


class Limits(unittest.TestCase):
    def started_with(self, **prefs):
        install = Install(self)
        first = install.server().start()
        first.stop()
        for name, value in prefs.items():
            install.set_server_pref(name, value)
        server = install.server().start()
        self.addCleanup(server.stop)
        return server

    def test_connections_beyond_the_cap_are_closed_at_once(self):
        # One address may hold them all here: the cap is what is tried.
        server = self.started_with(MaxConnections=3, AddressConnectionShare=100)
        served = [rvwire.Connection(server.port) for _ in range(3)]
        for conn in served:
            self.addCleanup(conn.close)
        for conn in served:
            self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)
        extra = rvwire.Connection(server.port, timeout=10)
        self.addCleanup(extra.close)
        self.assertTrue(extra.closed_without_reply())
        served.pop().close()

        def another_is_served():
            conn = rvwire.Connection(server.port, timeout=10)
            try:
                return conn.request(1002, struct.pack("<i", 1))[0] == OK
            except (ConnectionError, OSError):
                return False
            finally:
                conn.close()

        self.assertTrue(wait_until(another_is_served, timeout=10, step=0.2))

    def test_a_request_slower_than_the_limit_is_dropped(self):
        server = self.started_with(RequestTimeLimit=1000)
        conn = rvwire.Connection(server.port, timeout=20)
        self.addCleanup(conn.close)
        conn.send_raw(rvwire.request_header(rvwire.HEADER + 100, 1002))
        start = time.time()
        closed = False
        for _ in range(100):
            try:
                conn.send_raw(b"\0")
            except (BrokenPipeError, ConnectionResetError):
                closed = True
                break
            time.sleep(0.1)
        if not closed:
            closed = conn.closed_without_reply()
        self.assertTrue(closed)
        self.assertLess(time.time() - start, 8)


    def test_one_address_holds_its_share_and_a_stalled_header_is_closed(self):
        server = self.started_with(MaxConnections=4, AddressConnectionShare=50, ReadTimeout=1000)
        held = [rvwire.Connection(server.port, timeout=10) for _ in range(2)]
        for conn in held:
            self.addCleanup(conn.close)
            self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)
        # A third from the same address is closed at once; another address
        # still gets in.
        third = rvwire.Connection(server.port, timeout=10)
        self.addCleanup(third.close)
        self.assertTrue(third.closed_without_reply())
        elsewhere = rvwire.Connection(server.port, timeout=10, source="127.0.0.2")
        self.addCleanup(elsewhere.close)
        self.assertEqual(elsewhere.request(1002, struct.pack("<i", 1))[0], OK)

        # Part of a header, then nothing: closed within the read time-out,
        # not at the end of the request's whole time.
        elsewhere.send_raw(rvwire.request_header(rvwire.HEADER + 100, 1002)[:40])
        start = time.time()
        self.assertTrue(elsewhere.closed_without_reply())
        self.assertLess(time.time() - start, 5)


def write_grids(folder, models):
    """The product grid a client sends for each model (one row each)."""
    os.makedirs(folder, exist_ok=True)
    models = list(models)
    for at in range(0, len(models), 500):
        subprocess.check_call([GRID_TOOL, folder] + models[at:at + 500])


def save_product(conn, grids, model, allow_new=True):
    """Request 1029 for the master data: the result and the reply."""
    with open(os.path.join(grids, model + ".grid"), "rb") as f:
        grid = f.read()
    return conn.request(1029, b"\x01\x00" + grid + (b"\x01" if allow_new else b""))


def stored_products(root, database="Demo"):
    """ModelNumber, stdProductName and stdEditVersion of every master row,
    as the sqlite3 shell reads them."""
    path = os.path.join(root, "Databases", database + ".RV5", "Tables.sqlite")
    out = subprocess.run(["sqlite3", "-separator", "|", path,
                          "SELECT ModelNumber, stdProductName, stdEditVersion FROM Master_General"],
                         capture_output=True, text=True, check=True).stdout
    return {line.split("|")[0]: line.split("|")[1:] for line in out.splitlines()}


class ProductSaves(unittest.TestCase):
    def test_saved_products_are_stored_rows(self):
        install = Install(self)
        grids = os.path.join(install.folder, "grids")
        write_grids(grids, ["P1", "P2", "P3", "P4", "R1+R2+R3"])
        server = install.server(extra=()).start()
        self.addCleanup(server.stop)
        conn = rvwire.Connection(server.port)
        self.addCleanup(conn.close)
        conn.user = "boss"
        self.assertEqual(conn.request(1003, rvwire.packed_string("pw2"))[0], OK)
        # Without a database nothing is saved.
        self.assertNotEqual(save_product(conn, grids, "P1")[0], OK)
        self.assertEqual(conn.request(1017, rvwire.packed_string("Demo"))[0], OK)
        before = stored_products(install.root)
        for model in ("P1", "P2", "P3"):
            result, body = save_product(conn, grids, model)
            self.assertEqual(result, OK, model)
            self.assertEqual(len(rvwire.packed_string_run(body)), 1, model)  # the row's revision time
        # Without its last byte a request creates no product.
        save_product(conn, grids, "P4", allow_new=False)
        rows = stored_products(install.root)
        self.assertEqual(set(rows) - set(before), {"P1", "P2", "P3"})
        self.assertEqual(rows["P2"][0], "Name P2")
        versions = [int(rows[m][1]) for m in ("P1", "P2", "P3")]
        self.assertEqual(len(set(versions)), 3, versions)
        # Rows of one save get their edit versions in row order, and one
        # revision text each.
        result, body = save_product(conn, grids, "R1+R2+R3")
        self.assertEqual(result, OK)
        self.assertEqual(len(rvwire.packed_string_run(body)), 3)
        rows = stored_products(install.root)
        self.assertEqual([int(rows[m][1]) for m in ("R1", "R2", "R3")],
                         [int(rows["R1"][1]) + i for i in range(3)])
        # Saved again, a product keeps one row with a new edit version.
        self.assertEqual(save_product(conn, grids, "P2")[0], OK)
        again = stored_products(install.root)
        self.assertEqual(len(again), len(rows))
        self.assertGreater(int(again["P2"][1]), int(rows["P2"][1]))


class KillTest(unittest.TestCase):
    """Clients keep saving (databases, users, client variables, common
    defaults and master products) while the server is killed at random
    moments and started again: every save that was answered 2000 is there
    afterwards, the users file and the INI files read back, and every
    database file passes SQLite's own check."""

    GRID_ROWS = 150  # product saves per client and run

    SAVES = {
        "database": lambda n: (1007, rvwire.packed_string(n)),
        "user": lambda n: (1046, rvwire.packed_string(n) + rvwire.packed_string("pw") + b"\0\0"
                           + b"".join(rvwire.packed_string(t) for t in ("Full " + n, "Co", "555", n + "@x"))),
        "variable": lambda n: (1126, rvwire.packed_string("Kill") + rvwire.packed_string(n) + bytes([1])
                               + rvwire.packed_string("value " + n)),
        "default": lambda n: (1107, rvwire.packed_string("Kill") + rvwire.packed_string("Run")
                              + rvwire.packed_string(n) + rvwire.packed_string("value " + n)),
        "product": None,  # save_product with the name's grid
    }

    def test_saves_answered_ok_survive_a_kill(self):
        install = Install(self)
        grids = os.path.join(install.folder, "grids")
        write_grids(grids, ("K%d_%d_%d" % (run, number, i) for run in range(12) for number in range(3)
                            for i in range(self.GRID_ROWS)))
        rng = random.Random(33)
        confirmed = []
        lock = threading.Lock()
        for run in range(12):
            server = install.server(extra=()).start()
            stop = threading.Event()

            def client(number):
                conn = None
                try:
                    conn = rvwire.Connection(server.port, timeout=10)
                    conn.user = "boss"
                    if conn.request(1003, rvwire.packed_string("pw2"))[0] // 1000 != 2:
                        return
                    if conn.request(1017, rvwire.packed_string("Demo"))[0] != OK:
                        return
                    for i in range(1000):
                        for kind, make in self.SAVES.items():
                            if stop.is_set():
                                return
                            name = "K%d_%d_%d" % (run, number, i)
                            if kind == "product":
                                if i >= self.GRID_ROWS:
                                    continue
                                result = save_product(conn, grids, name)[0]
                            else:
                                result = conn.request(*make(name))[0]
                            if result == OK:
                                with lock:
                                    confirmed.append((kind, name))
                except (ConnectionError, OSError):
                    return  # the server was killed under the request
                finally:
                    if conn:
                        conn.close()

            threads = [threading.Thread(target=client, args=(n,)) for n in range(3)]
            for t in threads:
                t.start()
            time.sleep(rng.uniform(0.05, 0.6))
            server.proc.kill()
            server.proc.wait()
            stop.set()
            for t in threads:
                t.join(30)
            server.stop()
        kinds = {kind for kind, _ in confirmed}
        self.assertEqual(kinds, set(self.SAVES))
        server = install.server(extra=()).start()
        self.addCleanup(server.stop)
        conn = rvwire.Connection(server.port)
        self.addCleanup(conn.close)
        conn.user = "boss"
        self.assertEqual(conn.request(1003, rvwire.packed_string("pw2"))[0], OK)  # the users file reads back
        listed = set(rvwire.packed_strings(conn.request(1024)[1])[0])
        users = set(conn.request(1045)[1].decode("cp1252").split("\r\n"))
        result, body = conn.request(1106, rvwire.packed_string("Kill") + rvwire.packed_string("Run"))
        self.assertEqual(result, OK)
        defaults = set(rvwire.packed_strings(body)[0])
        products = stored_products(install.root)
        missing = []
        for kind, name in confirmed:
            if kind == "database":
                found = name in listed
            elif kind == "user":
                found = name in users
            elif kind == "default":
                found = "%s=value %s" % (name, name) in defaults
            elif kind == "product":
                found = products.get(name, [""])[0] == "Name " + name
            else:
                found = conn.request(1125, rvwire.packed_string("Kill") + rvwire.packed_string(name)
                                     + bytes([1]))[1].endswith(rvwire.packed_string("value " + name))
            if not found:
                missing.append((kind, name))
        self.assertEqual(missing, [])
        for folder, _, files in os.walk(os.path.join(install.root, "Databases")):
            for name in files:
                if name.endswith(".sqlite"):
                    db = sqlite3.connect(os.path.join(folder, name))
                    try:
                        self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok", folder)
                    finally:
                        db.close()


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, GRID_TOOL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
