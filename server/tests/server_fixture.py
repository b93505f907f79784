"""Starts the real server program on a temporary root and a free loopback
port, with the registry store and the XDG folders inside the test's own
temporary folder."""

import os
import re
import signal
import subprocess
import tempfile
import threading
import time

import rvwire

LISTENING = re.compile(r"RVEnterpriseServer listening on port (\d+), root (.*)")


def test_environment(folder):
    env = dict(os.environ)
    env["RAVLEN_REGISTRY"] = os.path.join(folder, "registry.ini")
    env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    env["XDG_DATA_HOME"] = os.path.join(folder, "data")
    env["HOME"] = folder
    return env


class Server:
    def __init__(self, program, folder, root=None, extra=(), env=None, switch="-rs"):
        self.program = program
        self.switch = switch
        self.folder = folder
        self.root = root or os.path.join(folder, "root")
        self.extra = list(extra)
        self.env = env or test_environment(folder)
        self.proc = None
        self.lines = []
        self.port = None

    def start(self, port=0, timeout=60):
        args = [self.program, self.switch, "--root", self.root, "--port", str(port), "--bind", "127.0.0.1"] + self.extra
        self.proc = subprocess.Popen(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                     text=True, errors="replace")
        found = threading.Event()

        def pump():
            for line in self.proc.stdout:
                self.lines.append(line.rstrip("\n"))
                m = LISTENING.search(line)
                if m:
                    self.port = int(m.group(1))
                    found.set()
            found.set()

        threading.Thread(target=pump, daemon=True).start()
        if not found.wait(timeout) or self.port is None:
            self.stop()
            raise RuntimeError("the server did not start:\n" + "\n".join(self.lines))
        return self

    def pid(self):
        return self.proc.pid

    def maps(self):
        """The files mapped into the process."""
        with open("/proc/%d/maps" % self.proc.pid) as f:
            return f.read()

    def rss_kib(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0


    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc and self.proc.stdout:
            self.proc.stdout.close()

    def server_log(self):
        path = os.path.join(self.root, "Admin", "Server Logs", "Server.log")
        if not os.path.exists(path):
            return []
        with open(path, "rb") as f:
            return [line.decode("cp1252")[22:] for line in f.read().split(b"\r\n") if line]


def connect(test, port, user=None, password=None, database=None):
    """A connection, closed when the test ends; logged on as user (and on
    the database) when one is given."""
    conn = rvwire.Connection(port)
    test.addCleanup(conn.close)
    if user:
        conn.user = user
        test.assertEqual(conn.request(1003, rvwire.packed_string(password))[0], 2000)
        if database:
            test.assertEqual(conn.request(1017, rvwire.packed_string(database))[0], 2000)
    return conn


def database_sql(root, database, query):
    """The sqlite3 shell's answer to query on the database's table file."""
    path = os.path.join(root, "Databases", database + ".RV5", "Tables.sqlite")
    return subprocess.run(["sqlite3", "-separator", "|", path, query], capture_output=True, text=True,
                          check=True).stdout


def unread_bytes(server_port, client_port):
    """The bytes a loopback connection's server side has received and not
    yet read (None when no such connection is open), from /proc/net/tcp."""
    local, remote = ":%04X" % server_port, ":%04X" % client_port
    with open("/proc/net/tcp") as table:
        next(table)
        for line in table:
            fields = line.split()
            if fields[1].endswith(local) and fields[2].endswith(remote):
                return int(fields[4].split(":")[1], 16)
    return None


def wait_until(condition, timeout=10.0, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()
