"""The program's modes: "-rs" in any case serves without a window, a server
that is not enabled ends at once with 0, the systemd unit it writes, and the
plug-ins' task requests over the real socket."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from server_fixture import Server, test_environment  # noqa: E402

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
        found = []
        for folder, _, files in os.walk(server.root):
            for name in files:
                if name.lower() == "serverenabled.rgf":
                    found.append(os.path.join(folder, name))
        self.assertEqual(len(found), 1, found)
        with open(found[0], "rb") as f:
            lines = f.read().split(b"\r\n")
        with open(found[0], "wb") as f:
            f.write(lines[0] + b"\r\n5\r\nFalse\r\n")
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
        if shutil.which("systemd-analyze"):
            check = subprocess.run(["systemd-analyze", "verify", unit], capture_output=True, text=True)
            self.assertNotIn("RVEServer.service:", check.stderr.replace(unit + ":", ""), check.stderr)

    def test_desktop_switches_do_not_select_the_service(self):
        env = test_environment(self.tmp)
        for switch in ("/rs", "rs"):
            proc = subprocess.run([PROGRAM, switch, "--root", os.path.join(self.tmp, "root")], env=env,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(proc.returncode, 1)
            self.assertIn("desktop window", proc.stderr)


if __name__ == "__main__":
    unittest.main()
