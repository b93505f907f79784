"""The program's modes: "-rs" in any case serves without a window (and
without loading the window's libraries), "/rs" and "rs" serve with the
desktop window on Qt's offscreen platform, a server that is not enabled
ends at once with 0 as a service and waits on its message box on the
desktop, and the systemd unit it writes."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rvwire  # noqa: E402
from server_fixture import Server, test_environment, wait_until  # noqa: E402

PROGRAM = sys.argv.pop(1)


def listening_ports():
    out = subprocess.run(["ss", "-ltnH"], capture_output=True, text=True).stdout
    return {int(line.split()[3].rsplit(":", 1)[1]) for line in out.splitlines() if line.split()}


class ModesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="rv_modes_")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_capital_switch_serves_headless(self):
        # No display: the service never needs one.
        env = test_environment(self.tmp)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        server = Server(PROGRAM, self.tmp, env=env)
        server.start()
        try:
            if shutil.which("ss"):
                self.assertIn(server.port, listening_ports())
            maps = server.maps()
            self.assertNotIn("libRVServerWindow.so", maps)
            self.assertNotIn("libQt6Widgets", maps)
        finally:
            server.stop()
        self.assertEqual(server.proc.returncode, 0)
        proc = subprocess.Popen([PROGRAM, "-RS", "--root", server.root, "--port", "0", "--bind", "127.0.0.1"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = ""
        for line in proc.stdout:
            if "listening on port" in line:
                break
        port = int(line.split("port ")[1].split(",")[0])
        if shutil.which("ss"):
            self.assertIn(port, listening_ports())
        proc.terminate()
        proc.wait(60)
        proc.stdout.close()
        self.assertEqual(proc.returncode, 0)

    def test_not_enabled_ends_at_once(self):
        server = Server(PROGRAM, self.tmp)
        server.start()
        server.stop()
        set_server_enabled(server.root, False)
        proc = subprocess.run([PROGRAM, "-rs", "--root", server.root, "--port", "0", "--bind", "127.0.0.1"],
                              env=server.env, capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertNotIn("listening", proc.stdout)

    def test_service_unit(self):
        env = test_environment(self.tmp)
        proc = subprocess.run([PROGRAM, "--install-service", self.tmp, "--root", os.path.join(self.tmp, "r o%t")],
                              env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        unit = os.path.join(self.tmp, "RVEServer.service")
        with open(unit) as f:
            text = f.read()
        self.assertIn("Description=Ravlen Enterprise Server\n", text)
        self.assertIn("Restart=on-failure\n", text)
        exec_line = [l for l in text.splitlines() if l.startswith("ExecStart=")][0]
        self.assertTrue(exec_line.endswith(" -rs"), exec_line)
        self.assertIn('"%s"' % os.path.join(self.tmp, "r o%%t"), exec_line)
        # systemd's own reader of unit files (scripts/setup.sh installs it).
        self.assertTrue(shutil.which("systemd-analyze"), "systemd-analyze is missing")
        check = subprocess.run(["systemd-analyze", "verify", unit], capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stderr)
        self.assertNotIn("RVEServer.service:", check.stderr.replace(unit + ":", ""), check.stderr)

        # A folder that cannot hold the unit: one line that names the file
        # once, and nothing announced as written.
        blocker = os.path.join(self.tmp, "a file")
        with open(blocker, "w") as f:
            f.write("x")
        failed = subprocess.run([PROGRAM, "--install-service", os.path.join(blocker, "sub")], env=env,
                                capture_output=True, text=True, timeout=60)
        self.assertNotEqual(failed.returncode, 0)
        self.assertEqual(failed.stdout, "")
        self.assertEqual(failed.stderr.count("RVEServer.service"), 1, failed.stderr)
        self.assertEqual(failed.stderr.count("\n"), 1, failed.stderr)

    def desktop_environment(self):
        env = test_environment(self.tmp)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        env["QT_QPA_PLATFORM"] = "offscreen"
        return env

    def test_desktop_switches_show_the_window_and_serve(self):
        env = self.desktop_environment()
        for switch in ("/rs", "rs"):
            server = Server(PROGRAM, self.tmp, env=env, switch=switch)
            server.start()
            try:
                if shutil.which("ss"):
                    self.assertIn(server.port, listening_ports())
                self.assertIn("libRVServerWindow.so", server.maps())
                conn = rvwire.Connection(server.port)
                self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], 2000)
                conn.close()
            finally:
                server.stop()
            self.assertEqual(server.proc.returncode, 0, "\n".join(server.lines))
            log = server.server_log()
            self.assertIn("Listening on port %d" % server.port, log)
            self.assertEqual(log[-1], "Server stopped")

    def test_not_enabled_desktop_shows_its_message(self):
        env = self.desktop_environment()
        server = Server(PROGRAM, self.tmp, env=env)
        server.start()
        server.stop()
        set_server_enabled(server.root, False)
        proc = subprocess.Popen([PROGRAM, "/rs", "--root", server.root, "--port", "0", "--bind", "127.0.0.1"],
                                env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            # The message box waits for its OK in the window's event loop:
            # the main thread sleeps in poll with the widgets loaded, and the
            # server never starts.
            self.assertTrue(wait_until(lambda: waits_in_event_loop(proc.pid), 30))
            self.assertIsNone(proc.poll())
            with open("/proc/%d/maps" % proc.pid) as f:
                self.assertNotIn("libRVSystem.so", f.read())
        finally:
            proc.terminate()
            out = proc.communicate(timeout=60)[0]
        self.assertEqual(proc.returncode, -signal.SIGTERM, "the program ended before it was stopped:\n" + out)
        self.assertNotIn("listening", out)


def waits_in_event_loop(pid):
    """Whether the program's main thread sleeps in poll with Qt Widgets
    loaded."""
    try:
        with open("/proc/%d/maps" % pid) as f:
            if "libQt6Widgets" not in f.read():
                return False
        with open("/proc/%d/wchan" % pid) as f:
            return "poll" in f.read()
    except OSError:
        return False


def set_server_enabled(root, enabled):
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            if name.lower() == "serverenabled.rgf":
                found.append(os.path.join(folder, name))
    assert len(found) == 1, found
    with open(found[0], "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(found[0], "wb") as f:
        f.write(lines[0] + b"\r\n5\r\n" + (b"True" if enabled else b"False") + b"\r\n")


if __name__ == "__main__":
    unittest.main()
