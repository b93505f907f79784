"""The client's log-on as the wire sees it: the client program, offscreen,
logs on by itself (--user and --password) to the real server through a
small TCP proxy that records every request code and every reply.
    client_logon_wire_test.py <RVClient> <RVEnterpriseServer> <rv_fixture_users> <source tree>"""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

CLIENT, SERVER, USERS_TOOL, SOURCE = sys.argv[1:5]
del sys.argv[1:5]
sys.path.insert(0, os.path.join(SOURCE, "server", "tests"))

import rvdata  # noqa: E402
import rvwire  # noqa: E402
from server_fixture import Server, test_environment, wait_until  # noqa: E402

PASSWORD = "Kestrel-4471"
REQUEST_HEADER = rvwire.HEADER
EXTENDED = 0xF000
PRE_LOGON_LIST = 1115
LOGON = 1003


def recv_exact(sock, n):
    data = bytearray()
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return bytes(data)


def request_code(header, extended):
    """The code of a request: its header's, or the extended header's
    "Request" value."""
    (code,) = struct.unpack_from("<H", header, 4)
    if code < EXTENDED:
        return code
    at = 0
    while at < len(extended):
        name, at = rvwire.read_word_string(extended, at)
        value, at = rvwire.read_word_string(extended, at)
        if name == "Request":
            return int(value)
    raise ValueError("an extended header without its request code")


class Proxy:
    """Forwards each client connection to the server, one request and its
    reply at a time, and records (time, code, reply body) per request."""

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self.lock = threading.Lock()
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.forward, args=(client,), daemon=True).start()

    def forward(self, client):
        server = socket.create_connection(("127.0.0.1", self.server_port))
        try:
            while True:
                header = recv_exact(client, REQUEST_HEADER)
                if header is None:
                    return
                (total, code) = struct.unpack_from("<iH", header)
                rest = recv_exact(client, total - REQUEST_HEADER)
                extended = rest[:code - EXTENDED] if code >= EXTENDED else b""
                when = time.monotonic()
                server.sendall(header + rest)
                reply_header = recv_exact(server, 6)
                if reply_header is None:
                    return
                (reply_total, _) = struct.unpack("<iH", reply_header)
                reply = recv_exact(server, reply_total - 6)
                with self.lock:
                    self.requests.append((when, request_code(header, extended), reply))
                client.sendall(reply_header + reply)
        except OSError:
            return
        finally:
            client.close()
            server.close()

    def codes(self):
        with self.lock:
            return [code for _, code, _ in self.requests]

    def first(self, wanted):
        with self.lock:
            return next((r for r in self.requests if r[1] == wanted), None)

    def close(self):
        self.listener.close()


def is_subsequence(wanted, codes):
    it = iter(codes)
    return all(code in it for code in wanted)


class ClientLogonWireTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rv_logon_wire_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.root = os.path.join(self.folder, "root")
        os.makedirs(os.path.join(self.root, "Admin"))
        subprocess.check_call([USERS_TOOL, os.path.join(self.root, "Admin", "RVUsers.bin"),
                               "boss:other-pw:admin", "clerk:" + PASSWORD])
        self.server = Server(SERVER, self.folder, self.root).start()
        self.addCleanup(self.server.stop)
        self.proxy = Proxy(self.server.port)
        self.addCleanup(self.proxy.close)
        # The name is remembered, so that the form shows no first-use hint.
        folder = os.path.join(self.root, "Admin", "Settings", "ClientPrefs")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "UserName.rgf"), "wb") as f:
            f.write(b"String\r\n5\r\nclerk\r\n")

    def run_client(self):
        """Starts the client; answers the time each of its trace lines came
        and its output, once its main window is up."""
        # The client refuses to log on while another process has its
        # program's file name: this one has a name of its own.
        program = os.path.join(self.folder, "RVClientWireTest")
        try:
            os.link(CLIENT, program)
        except OSError:
            shutil.copy2(CLIENT, program)
        env = test_environment(self.folder)
        env.update(QT_QPA_PLATFORM="offscreen", QT_FONT_DPI="96")
        proc = subprocess.Popen([program, "-RVLaunchPermit", "--root", self.root, "--server",
                                 "127.0.0.1:%d" % self.proxy.port, "--trace", "--user=clerk", "--password=" + PASSWORD,
                                 "--db=Demo"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        lines = []

        def pump():
            for line in proc.stdout:
                lines.append((time.monotonic(), line.decode("cp1252").rstrip("\n")))

        reader = threading.Thread(target=pump, daemon=True)
        reader.start()
        try:
            self.assertTrue(wait_until(lambda: any("RVClient started" in l for _, l in lines), timeout=120),
                            "\n".join(l for _, l in lines))
            with open("/proc/%d/cmdline" % proc.pid, "rb") as f:
                cmdline = f.read()
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(60)
            reader.join(10)
        self.assertEqual(proc.returncode, 0, "\n".join(l for _, l in lines))
        return lines, cmdline

    def test_auto_logon_sequence_without_password_in_replies(self):
        lines, cmdline = self.run_client()
        output = "\n".join(l for _, l in lines)
        codes = self.proxy.codes()
        self.assertTrue(is_subsequence([1115, 1003, 1010, 1047, 1011, 1015], codes), codes)

        # The pre-log-on list holds the names, never a password.
        _, _, listed = self.proxy.first(PRE_LOGON_LIST)
        reader = rvdata.Reader(listed)
        payload = rvdata.qcmp_unwrap(reader) if listed.startswith(b"QCMP") else listed
        self.assertIn(b"clerk", payload)
        for reply in (r for _, _, r in self.proxy.requests):
            self.assertNotIn(PASSWORD.encode(), reply)
        # Neither the trace nor the process's command line shows it.
        self.assertNotIn(PASSWORD, output)
        self.assertNotIn(PASSWORD.encode(), cmdline)

        # The log-on starts by itself, a quarter second after the form shows.
        shown = next((t for t, l in lines if "log-on form shows" in l), None)
        self.assertIsNotNone(shown, output)
        logon_at, _, _ = self.proxy.first(LOGON)
        delay = logon_at - shown
        self.assertGreaterEqual(delay, 0.24, output)
        self.assertLess(delay, 3.0, output)


if __name__ == "__main__":
    unittest.main()
