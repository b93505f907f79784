"""The server program over its socket, with a client written from the
protocol's description (rvwire.py): requests before and after log-on, the
requests the server answers itself, refused and malformed requests, stop
and start keeping the logged-on users, and scripts/run.sh.

    server_client_test.py <RVEnterpriseServer> <rv_fixture_users> <source tree>
"""

import os
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import rvwire
from server_fixture import LISTENING, Server, test_environment, unread_bytes, wait_until

PROGRAM = USERS_TOOL = TREE = None

OK, LOGGED_ON = 2000, 2001
INVALID_REQUEST, NOT_LOGGED_ON, NO_ADMIN = 3004, 3011, 3012
SUSPENDED, OLD_CALL, UNINITIALIZED = 3035, 3046, 3007


def make_root(folder):
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "Admin"))
    subprocess.check_call([USERS_TOOL, os.path.join(root, "Admin", "RVUsers.bin"), "boss:pw2:admin", "clerk:pw1"])
    return root


def log_on(conn, user, password):
    conn.user = user
    result, body = conn.request(1003, rvwire.packed_string(password))
    return result, body


class ServerFixture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="rv_server_")
        cls.server = Server(PROGRAM, cls.folder, make_root(cls.folder)).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def connect(self):
        conn = rvwire.Connection(self.server.port)
        self.addCleanup(conn.close)
        return conn


class Requests(ServerFixture):
    def test_version_before_log_on(self):
        conn = self.connect()
        result, body = conn.request(1002, struct.pack("<i", 1))
        self.assertEqual(result, OK)
        self.assertEqual(len(body), 8)
        (version,) = struct.unpack("<Q", body)
        self.assertEqual(version >> 48, 5)  # the major of this build
        result, body = conn.request(1002, struct.pack("<i", 0))
        self.assertEqual(result, OK)
        text, end = rvwire.read_packed_string(body)
        self.assertEqual(end, len(body))
        self.assertIn("5.", text)
        # Without an extended header too.
        self.assertEqual(conn.request(1002, struct.pack("<i", 1), extended=False)[0], OK)

    def test_log_on_databases_and_log_off(self):
        conn = self.connect()
        result, body = log_on(conn, "boss", "pw2")
        self.assertEqual(result, OK)
        self.assertEqual(body[0], 1)  # an administrator
        databases, _ = rvwire.packed_strings(body, 1)
        self.assertIn("Demo", databases)
        result, body = conn.request(1024)
        self.assertEqual(result, OK)
        self.assertIn("Demo", rvwire.packed_strings(body)[0])
        self.assertEqual(conn.request(1017, rvwire.packed_string("Demo")), (OK, b""))
        self.assertEqual(conn.request(1013, rvwire.packed_string("RVMaster") + struct.pack("<Q", 0)), (OK, b""))
        result, body = conn.request(1021, bytes([0]))
        self.assertEqual(result, OK)
        report = body.decode("cp1252")
        self.assertIn("BOSS (127.0.0.1) Demo - RVMaster", report)
        self.assertIn("RVMaster.rvx", report)
        self.assertEqual(conn.request(1004)[0], OK)
        self.assertEqual(conn.request(1024)[0], NOT_LOGGED_ON)

    def test_wrong_password_and_unknown_user(self):
        conn = self.connect()
        self.assertEqual(log_on(conn, "boss", "nope")[0], 3006)
        self.assertEqual(log_on(conn, "nobody", "x")[0], 3005)

    def test_session_belongs_to_its_connection(self):
        first, second = self.connect(), self.connect()
        first.instance = second.instance = "same"
        self.assertEqual(log_on(first, "clerk", "pw1")[0], OK)
        second.user = "clerk"
        self.assertEqual(second.request(1024)[0], NOT_LOGGED_ON)
        self.assertEqual(first.request(1024)[0], OK)

    def test_server_port_is_for_administrators(self):
        anonymous, clerk, boss = self.connect(), self.connect(), self.connect()
        self.assertEqual(anonymous.request(1100)[0], NOT_LOGGED_ON)
        self.assertEqual(log_on(clerk, "clerk", "pw1")[0], OK)
        self.assertEqual(clerk.request(1100)[0], NO_ADMIN)
        self.assertEqual(log_on(boss, "boss", "pw2")[0], OK)
        result, body = boss.request(1100)
        self.assertEqual((result, struct.unpack("<i", body)[0]), (OK, self.server.port))
        # A port change never happens while running: refused, port unchanged.
        self.assertEqual(boss.request(1099, struct.pack("<i", 12345))[0], INVALID_REQUEST)
        self.assertEqual(struct.unpack("<i", boss.request(1100)[1])[0], self.server.port)
        # Stop and start are refused to a user who is no administrator.
        self.assertEqual(clerk.request(1040)[0], NO_ADMIN)
        self.assertEqual(clerk.request(1024)[0], OK)

    def test_obsolete_code_keeps_the_connection(self):
        conn = self.connect()
        for code in (1069, 1085, 1087):
            result, body = conn.request(code, b"anything")
            self.assertEqual(result, OLD_CALL)
            text, _ = rvwire.read_packed_string(body)
            self.assertEqual(text.split("\r\n"), [
                "This network communication message has been replaced.  Please check",
                'the "System\\bin" folder for a newer program or contact Norvane Software Inc.',
                "for technical support."])
        self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)

    def test_host_requests_are_refused_from_a_socket(self):
        conn = self.connect()
        self.assertEqual(log_on(conn, "boss", "pw2")[0], OK)
        for code in (1072, 1073):
            self.assertEqual(conn.request(code)[0], INVALID_REQUEST)
        self.assertEqual(conn.request(1024)[0], OK)

    def test_extended_header_without_request_reaches_the_engine_as_code_0(self):
        conn = self.connect()
        ext = rvwire.extended_header([("UserName", "boss"), ("ID", "x")])
        conn.send_raw(rvwire.request_header(rvwire.HEADER + len(ext), 0xF000 + len(ext)) + ext)
        self.assertEqual(conn.read_reply()[0], INVALID_REQUEST)
        self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)

    def test_request_sent_byte_by_byte_is_assembled(self):
        conn = self.connect()
        body = struct.pack("<i", 1)
        data = rvwire.request_header(rvwire.HEADER + len(body), 1002) + body
        conn.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for i in range(len(data)):
            conn.send_raw(data[i:i + 1])
            time.sleep(0.002)
        result, reply = conn.read_reply()
        self.assertEqual((result, len(reply)), (OK, 8))

    def test_bad_headers_close_without_reply_or_allocation(self):
        before = self.server.rss_kib()
        ext_code = 0xF000 + 40
        cases = [
            ("total below the header", rvwire.request_header(10, 1002)),
            ("total below header and extended header", rvwire.request_header(100, ext_code)),
            ("total above the request limit", rvwire.request_header(0x7FFFFFFF, 1002)),
            ("negative total", rvwire.request_header(-5, 1002)),
            ("extended header that is no pairs",
             rvwire.request_header(rvwire.HEADER + 4, 0xF004) + b"\xff\xff\xff\x7f"),
            ("request code that is no number",
             rvwire.request_header(rvwire.HEADER + 16, 0xF000 + 16)
             + rvwire.extended_header([("Request", "12ab"), ("ID", "12")])[:16]),
        ]
        for name, data in cases:
            with self.subTest(name):
                conn = self.connect()
                conn.send_raw(data)
                self.assertTrue(conn.closed_without_reply())
        grown = self.server.rss_kib() - before
        self.assertLess(grown, 64 * 1024, "the server grew by %d KiB" % grown)
        # A large body that never comes is not allocated ahead either.
        conn = self.connect()
        conn.send_raw(rvwire.request_header(200 << 20, 1002) + b"x" * 1000)
        client_port = conn.sock.getsockname()[1]
        self.assertTrue(wait_until(lambda: unread_bytes(self.server.port, client_port) == 0),
                        "the server has not read what was sent")
        self.assertLess(self.server.rss_kib() - before, 64 * 1024)
        conn.close()
        # The server still serves.
        self.assertEqual(self.connect().request(1002, struct.pack("<i", 1))[0], OK)


class StopAndStart(ServerFixture):
    def test_stop_suspends_and_start_resumes_with_the_users_of_the_last_stop(self):
        boss, clerk = self.connect(), self.connect()
        self.assertEqual(log_on(boss, "boss", "pw2")[0], OK)
        self.assertEqual(log_on(clerk, "clerk", "pw1")[0], OK)
        for cycle in range(2):
            with self.subTest(cycle=cycle):
                if cycle == 1:
                    self.assertEqual(clerk.request(1004)[0], OK)  # only the second stop lacks the clerk
                self.assertEqual(boss.request(1040)[0], OK)
                self.assertEqual(clerk.request(1024)[0], SUSPENDED)
                self.assertEqual(clerk.request(1002, struct.pack("<i", 1))[0], SUSPENDED)
                # Only a connection that passed the administrator check may act while stopped.
                self.assertEqual(clerk.request(1041)[0], UNINITIALIZED)
                stranger = self.connect()
                stranger.user = "boss"
                self.assertEqual(stranger.request(1041)[0], UNINITIALIZED)
                # Reboot while stopped does nothing; the server's own requests still work.
                self.assertEqual(boss.request(1071)[0], OK)
                self.assertEqual(boss.request(1100)[0], OK)
                self.assertEqual(boss.request(1041)[0], OK)
                # Served again without a new log-on.
                self.assertEqual(boss.request(1024)[0], OK)
                self.assertEqual(clerk.request(1024)[0], OK if cycle == 0 else NOT_LOGGED_ON)
                self.assertEqual(clerk.request(1002, struct.pack("<i", 1))[0], OK)
        log = self.server.server_log()
        first = log.index("System Communications Suspended")
        self.assertEqual(log[first:first + 4], ["System Communications Suspended", "System Stopped",
                                                "System Communications Resumed", "System Started"])
        self.assertEqual(log.count("System Started"), 2)
        self.assertNotIn("Rebooting", log)
        # Starting a running system changes nothing.
        self.assertEqual(boss.request(1041)[0], OK)
        self.assertEqual(self.server.server_log().count("System Started"), 2)
        self.assertEqual(boss.request(1024)[0], OK)


class Reboot(ServerFixture):
    def test_reboot_restarts_the_engine_and_keeps_the_users(self):
        boss = self.connect()
        self.assertEqual(log_on(boss, "boss", "pw2")[0], OK)
        self.assertEqual(boss.request(1071)[0], OK)
        self.assertEqual(boss.request(1024)[0], OK)
        # The task objects' own lines (they follow the stop and the start) aside.
        tasks = {"Stopping Tasks", "Freeing TaskMgr", "Freeing TaskLogs", "Freeing TaskTimer", "Init Tasks"}
        log = [line for line in self.server.server_log()
               if line not in tasks and not line.startswith("Deleting TaskTimer: ")]
        at = log.index("Rebooting")
        self.assertEqual(log[at:at + 5], ["Rebooting", "System Communications Suspended", "System Stopped",
                                          "System Communications Resumed", "System Started"])
        self.assertFalse(os.path.exists(os.path.join(self.server.root, "Programs", "SaveState.bin")))


class StartUpErrors(unittest.TestCase):
    def test_busy_port_unusable_root_and_bad_arguments_end_with_1(self):
        folder = tempfile.mkdtemp(prefix="rv_startup_")
        self.addCleanup(shutil.rmtree, folder, True)
        first = Server(PROGRAM, folder).start()
        self.addCleanup(first.stop)
        env = test_environment(folder)
        not_a_folder = os.path.join(folder, "file")
        open(not_a_folder, "w").close()
        cases = [
            ("busy port", ["--root", first.root, "--port", str(first.port), "--bind", "127.0.0.1"],
             "cannot listen on port %d" % first.port),
            ("root that is a file", ["--root", not_a_folder, "--port", "0"], "the root folder cannot be used"),
            ("port that is no number", ["--port", "eleven"], "--port wants a number"),
            ("unknown argument", ["--colour"], 'unknown argument "--colour"'),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                proc = subprocess.run([PROGRAM, "-rs"] + args, env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(proc.returncode, 1, proc.stdout + proc.stderr)
                self.assertIn(message, proc.stderr)
        # The first server still serves.
        conn = rvwire.Connection(first.port)
        self.addCleanup(conn.close)
        self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)


class RunScript(unittest.TestCase):
    def test_run_script_makes_the_default_and_keeps_its_data(self):
        folder = tempfile.mkdtemp(prefix="rv_runsh_")
        self.addCleanup(shutil.rmtree, folder, True)
        env = test_environment(folder)
        env.update(RV_NO_SETUP="1", RV_BUILD_DIR=os.path.dirname(os.path.dirname(PROGRAM)),
                   RV_ROOT=os.path.join(folder, "root"), RV_PORT="0")
        with open(env["RAVLEN_REGISTRY"], "w") as f:
            f.write("[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]\n"
                    "ServerAccountPassword=s:demo-test\n")
        for run in range(2):
            with self.subTest(run=run):
                proc = subprocess.Popen(["bash", os.path.join(TREE, "scripts", "run.sh")], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                lines, port = [], None
                for line in proc.stdout:
                    lines.append(line)
                    m = LISTENING.search(line)
                    if m:
                        port = int(m.group(1))
                        break
                self.assertIsNotNone(port, "".join(lines))
                text = "".join(lines)
                self.assertIn("ServerAccountPassword", text)
                self.assertIn("Ctrl+C", text)
                self.assertEqual(("Making a new install" in text), run == 0)
                conn = rvwire.Connection(port)
                self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], OK)
                result, body = log_on(conn, "RVDevAccount", "demo-test")
                self.assertEqual(result, OK, "".join(lines))
                self.assertIn("Demo", rvwire.packed_strings(body, 1)[0])
                if run == 0:
                    self.assertEqual(conn.request(1007, rvwire.packed_string("Kept"))[0], OK)
                else:
                    self.assertIn("Kept", rvwire.packed_strings(conn.request(1024)[1])[0])
                conn.close()
                proc.send_signal(signal.SIGINT)
                rest = proc.communicate(timeout=60)[0]
                self.assertEqual(proc.returncode, 0, text + rest)
        self.assertTrue(os.path.isfile(os.path.join(folder, "root", "System", "Forms", "RVMaster.rvx")))
        # The demo's own content, read by SQLite itself.
        db = sqlite3.connect(os.path.join(folder, "root", "Databases", "Demo.RV5", "Tables.sqlite"))
        self.addCleanup(db.close)
        self.assertEqual(db.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        count = lambda table: db.execute("SELECT count(*) FROM " + table).fetchone()[0]
        self.assertEqual([count(t) for t in ("Master_General", "Master_Categories", "Master_Companies",
                                             "Master_Contacts")], [12, 3, 1, 1])
        self.assertIn(("KT-100", "W", "Kettle, 1.7 l, white"),
                      db.execute("SELECT ModelNumber, DashCode, stdProductName FROM Master_General").fetchall())


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, TREE = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
