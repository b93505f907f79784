"""The server bootstrap on an install that scripts/install.sh lays out in a
temporary root, with a stand-in service manager (fake_systemd/) first on
PATH: the hand-over of a running unit to a newer signed server, the server
started again without a unit, and the cases where nothing may be copied,
signalled or started.  With a real systemd (PID 1, run as root) the main
case runs once more as a runtime unit.

    bootstrap_test.py <source top> <build folder> <rv_fixture_users>
"""
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from launchers_test import Install, cmdline, pids_of, rvwire, sha256, stamp, wait_for

TOP, BUILD, USERS_TOOL = sys.argv[1], sys.argv[2], sys.argv[3]
FAKE = os.path.join(TOP, "launchers", "tests", "fake_systemd")
OK = 2000

# The lines of a hand-over to a unit, in their order (others may come between).
SERVICE_LINES = [
    "RVBootStrap Started", "RVBootStrap: Going to sleep", "RVBootStrap: Waking up", "RVBootStrap: Querying Service",
    "RVBootStrap Service Queried", "ServiceQuery:", "RVBootStrap: Stopping Service",
    "Norv_ServiceStop: OpenSCManager", "Norv_ServiceStop: OpenService", "Norv_ServiceStop: ControlService",
    "Norv_ServiceStop: QueryServiceStatus", "Norv_ServiceStop: ServiceStatus = 1",
    "Norv_ServiceStop: Result should = 1 CurrentState = 1", "RVBootStrap: Service Stopped",
    "RVBootStrap: Updating EXE", "RVBootStrap: Updated EXE", "RVBootStrap: Starting Service",
    "RVBootStrap: Service Started",
]

# A unit that is up while the server is not: it says it is ready and sleeps.
NOTIFY_SLEEPER = """import os, socket, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.sendto(b"READY=1", os.environ["NOTIFY_SOCKET"])
time.sleep(600)
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def in_order(lines, wanted):
    """Whether every wanted line starts a line of lines, in this order."""
    at = 0
    for line in lines:
        if at < len(wanted) and line.startswith(wanted[at]):
            at += 1
    return at == len(wanted)


def answers(port):
    try:
        conn = rvwire.Connection(port, timeout=5)
    except OSError:
        return False
    try:
        return conn.request(1002, struct.pack("<i", 1))[0] == OK
    except OSError:
        return False
    finally:
        conn.close()


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split()[2] != "Z"
    except OSError:
        return False


class BootStrap(Install):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        w = cls.work
        cls.server = cls.programs + "RVEnterpriseServer"
        cls.original = w + "/RVEnterpriseServer.installed"
        shutil.copy2(cls.server, cls.original)
        run_users = [USERS_TOOL, cls.root + "Admin/RVUsers.bin", "boss:pw2:admin"]
        subprocess.check_call(run_users)
        cls.state = w + "/systemd"
        cls.port = free_port()
        # RV_TRACE on: the bootstrap's lines are its debug output.
        cls.env = dict(cls.env, PATH=FAKE + ":" + cls.env["PATH"], FAKE_SYSTEMD_STATE=cls.state, RV_TRACE="1")
        cls.env.pop("INVOCATION_ID", None)
        cls.env.pop("NOTIFY_SOCKET", None)
        # A program of the server's name that belongs to no install: it
        # is never signalled.
        os.makedirs(w + "/elsewhere")
        shutil.copy2(shutil.which("sleep"), w + "/elsewhere/RVEnterpriseServer")
        cls.bystander = subprocess.Popen([w + "/elsewhere/RVEnterpriseServer", "3600"])

    @classmethod
    def tearDownClass(cls):
        cls.bystander.kill()
        cls.bystander.wait()
        super().tearDownClass()

    def setUp(self):
        shutil.rmtree(self.state, ignore_errors=True)
        os.makedirs(self.state + "/units")
        with open(self.state + "/manager.env", "w") as f:
            json.dump({k: self.env[k] for k in ("RAVLEN_REGISTRY", "XDG_CONFIG_HOME", "XDG_DATA_HOME")} |
                      {"RV_PORT": str(self.port), "RV_BIND": "127.0.0.1", "RV_TRACE": "0"}, f)
        self.install_original()
        for name in ("RVEnterpriseServer", "files.xml", "files.xml.sig"):
            if os.path.exists(self.staging + name):
                os.remove(self.staging + name)
        self.addCleanup(self.end_servers)

    def install_original(self):
        """The installed server back, renamed into place: it may still be mapped."""
        shutil.copy2(self.original, self.server + ".new")
        os.replace(self.server + ".new", self.server)

    def tearDown(self):
        self.assertTrue(alive(self.bystander.pid), "a program of the same name elsewhere lives on")

    def end_servers(self):
        subprocess.run(["systemctl", "stop", "RVEServer"], env=self.env, capture_output=True)
        for pid in pids_of(self.server):
            os.kill(pid, signal.SIGTERM)
        wait_for(lambda: not pids_of(self.server), 30)

    # The stand-in's unit and its state.
    def install_unit(self):
        run = subprocess.run([self.server, "--install-service", self.state + "/units", "--root", self.root],
                             env=self.env, capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def systemctl(self, *args):
        return subprocess.run(["systemctl", *args], env=self.env, capture_output=True, text=True)

    def active_state(self):
        out = self.systemctl("show", "RVEServer", "-p", "ActiveState").stdout
        return out.strip().split("=", 1)[1]

    def start_unit(self):
        self.assertEqual(self.systemctl("start", "RVEServer").returncode, 0)
        self.assertTrue(wait_for(lambda: answers(self.port)), "the unit's server answers")

    def calls(self):
        with open(self.state + "/calls.log") as f:
            return f.read().splitlines()

    def stage(self, version=(9, 0, 0, 0), changed_after_signing=False):
        staged = self.staging + "RVEnterpriseServer"
        shutil.copy2(self.original, staged)
        if version:
            stamp(staged, version, self.work)
        self.sign(self.staging, ["RVEnterpriseServer", "RVBootStrap"])
        if changed_after_signing:
            with open(staged, "ab") as f:
                f.write(b"\0")
        return staged

    def bootstrap(self, *args):
        """The bootstrap started by hand; its exit code and lines.  Its
        output goes to a file, which a server it starts keeps open."""
        with tempfile.TemporaryFile("w+") as err:
            done = subprocess.run([self.staging + "RVBootStrap", "--root", self.root, *args], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=err, timeout=120, stdin=subprocess.DEVNULL)
            err.seek(0)
            return done.returncode, err.read().splitlines()

    def test_a_running_unit_hands_over_to_a_newer_signed_server(self):
        self.install_unit()
        self.start_unit()
        staged = self.stage()
        boss = rvwire.Connection(self.port)
        boss.user = "boss"
        self.assertEqual(boss.request(1003, rvwire.packed_string("pw2"))[0], OK)
        try:
            boss.request(1071)
        except OSError:
            pass  # the server may end before it answers
        boss.close()

        def done():
            try:
                with open(self.state + "/transient.log") as f:
                    text = f.read()
            except OSError:
                return None
            return text if "RVBootStrap: Service Started" in text or "Could not" in text else None
        log = wait_for(done, 90)
        self.assertTrue(log, "the bootstrap ran to its end")
        runs = [c for c in self.calls() if c.startswith("systemd-run ")]
        self.assertEqual(len(runs), 1, self.calls())
        self.assertIn("--setenv=RAVLEN_REGISTRY=" + self.env["RAVLEN_REGISTRY"], runs[0])
        self.assertIn("%sRVBootStrap --root %s --server %s --" % (self.staging, self.root, self.server), runs[0])
        # The stand-in's units stay in the test's cgroup.
        with open("/proc/self/cgroup") as f:
            user_manager = "user@" in f.read()
        self.assertEqual("systemd-run --user " in runs[0], user_manager)
        self.assertEqual(" --user-service " in runs[0], user_manager)
        self.assertTrue(runs[0].endswith(" -- --root %s -rs" % self.root), "the server's own arguments")
        self.assertTrue(in_order(log.splitlines(), SERVICE_LINES), log)
        self.assertEqual(sha256(self.server), sha256(staged))
        self.assertEqual(self.active_state(), "active")
        self.assertTrue(wait_for(lambda: answers(self.port)))

    def test_the_cases_where_the_bootstrap_holds_back(self):
        cases = ["no unit", "not newer", "refused stop", "changed after signing", "ignores the stop"]
        for case in cases:
            with self.subTest(case):
                self.setUp()
                try:
                    getattr(self, "case_" + case.replace(" ", "_"))()
                finally:
                    self.end_servers()

    def case_no_unit(self):
        # The server, given its arguments, hands over at its start; the
        # bootstrap inherits its output.
        staged = self.stage()
        args = ["-rs", "--root", self.root, "--port", str(self.port), "--bind", "127.0.0.1"]
        with open(self.work + "/no-unit.log", "w") as out:
            first = subprocess.run([self.server, *args], env=self.env, stdout=out, stderr=out, timeout=60)
        self.assertEqual(first.returncode, 0)
        self.assertTrue(wait_for(lambda: answers(self.port), 60), "the server came back")
        self.assertEqual(sha256(self.server), sha256(staged))
        self.assertEqual(cmdline(pids_of(self.server)[0]), [a.encode() for a in [self.server, *args]])
        with open(self.work + "/no-unit.log") as f:
            self.assertIn("RVBootStrap: Launching Regular Server", f.read())

    def keeps_the_installed_program(self, line, **staging):
        """A running unit, a staged program that must not be installed: the
        bootstrap by hand says line and starts the unit with the old one."""
        self.install_unit()
        self.start_unit()
        self.stage(**staging)
        code, lines = self.bootstrap()
        self.assertEqual(code, 0, lines)
        self.assertIn(line, lines)
        self.assertIn("RVBootStrap: Service Started", lines)
        self.assertEqual(sha256(self.server), sha256(self.original))
        self.assertEqual(self.active_state(), "active")
        self.assertTrue(wait_for(lambda: answers(self.port)))

    def case_not_newer(self):
        self.keeps_the_installed_program("RVBootStrap: EXE Up-to-date", version=None)

    def case_refused_stop(self):
        sleeper = self.work + "/notify_sleeper.py"
        with open(sleeper, "w") as f:
            f.write(NOTIFY_SLEEPER)
        with open(self.state + "/units/RVEServer.service", "w") as f:
            f.write("[Service]\nType=notify\nExecStart=/usr/bin/python3 %s\n" % sleeper)
        self.assertEqual(self.systemctl("start", "RVEServer").returncode, 0)
        open(self.state + "/refuse-stop", "w").close()
        self.stage()
        code, lines = self.bootstrap()
        os.remove(self.state + "/refuse-stop")
        self.assertEqual(code, 1)
        self.assertIn("Norv_ServiceStop: ControlService returned Error: 4", lines)
        self.assertIn("Norv_ServiceStop: Result should = 1 CurrentState = 4", lines)
        self.assertTrue(lines[-1].startswith("RVBootStrap: Could not stop service"), lines)
        self.assertEqual(sha256(self.server), sha256(self.original), "nothing copied")
        self.assertFalse([c for c in self.calls() if c.startswith("systemctl start")][1:], "nothing started")
        self.assertFalse(pids_of(self.server))

    def case_changed_after_signing(self):
        self.keeps_the_installed_program("RVBootStrap: Could not update EXE", changed_after_signing=True)

    def case_ignores_the_stop(self):
        os.makedirs(self.work + "/standin", exist_ok=True)
        standin = self.work + "/standin/RVEnterpriseServer"
        shutil.copy2(shutil.which("sleep"), standin)
        stubborn = subprocess.Popen([standin, "600"], preexec_fn=lambda: signal.signal(signal.SIGTERM, signal.SIG_IGN))
        wait_for(lambda: pids_of(standin))
        staged = self.stage()
        args = ["-rs", "--root", self.root, "--port", str(self.port), "--bind", "127.0.0.1"]
        code, lines = self.bootstrap("--server", standin, "--", *args)
        self.assertEqual(stubborn.wait(5), -signal.SIGKILL)
        self.assertEqual(lines.count("Server Is Running"), 6, lines)
        self.assertEqual(code, 0, lines)
        self.assertIn("RVBootStrap: Launching Regular Server", lines)
        self.assertTrue(wait_for(lambda: answers(self.port), 60))
        self.assertEqual(sha256(self.server), sha256(staged))

    def test_two_bootstraps_started_together_do_the_work_once(self):
        self.install_unit()
        self.start_unit()
        self.stage()
        command = [self.staging + "RVBootStrap", "--root", self.root]
        both = [subprocess.Popen(command, env=self.env, stderr=subprocess.PIPE, text=True) for _ in range(2)]
        outputs = sorted((p.communicate(timeout=120)[1] for p in both), key=len)
        self.assertEqual(outputs[0], "RVBootStrap Started\n")
        self.assertTrue(in_order(outputs[1].splitlines(), SERVICE_LINES), outputs[1])
        self.assertEqual(self.active_state(), "active")


class RealSystemd(BootStrap):
    """The main case under the machine's own systemd, as a runtime unit."""

    @classmethod
    def setUpClass(cls):
        with open("/proc/1/comm") as f:
            init = f.read().strip()
        if init != "systemd" or os.geteuid() != 0:
            print("RealSystemd skipped: PID 1 is %s and the test runs as uid %d; it needs systemd and root"
                  % (init, os.geteuid()), file=sys.stderr)
            raise unittest.SkipTest("needs systemd as PID 1 and root")
        super().setUpClass()
        cls.env["PATH"] = cls.env["PATH"].replace(FAKE + ":", "")

    def setUp(self):
        self.install_original()
        self.addCleanup(self.remove_unit)

    def remove_unit(self):
        subprocess.run(["systemctl", "stop", "RVEServer"], capture_output=True)
        subprocess.run(["systemctl", "disable", "--runtime", "RVEServer"], capture_output=True)
        subprocess.run(["systemctl", "daemon-reload"], capture_output=True)

    def test_a_running_unit_hands_over_to_a_newer_signed_server(self):
        units = self.work + "/units"
        os.makedirs(units, exist_ok=True)
        subprocess.check_call([self.server, "--install-service", units, "--root", self.root], env=self.env)
        with open(units + "/RVEServer.service", "a") as f:
            f.write("\n[Service]\nEnvironment=RAVLEN_REGISTRY=%s RV_PORT=%d RV_BIND=127.0.0.1\n"
                    % (self.env["RAVLEN_REGISTRY"], self.port))
        subprocess.check_call(["systemctl", "link", "--runtime", units + "/RVEServer.service"])
        subprocess.check_call(["systemctl", "start", "RVEServer"])
        self.assertTrue(wait_for(lambda: answers(self.port)))
        staged = self.stage()
        boss = rvwire.Connection(self.port)
        boss.user = "boss"
        self.assertEqual(boss.request(1003, rvwire.packed_string("pw2"))[0], OK)
        try:
            boss.request(1071)
        except OSError:
            pass
        boss.close()
        self.assertTrue(wait_for(lambda: sha256(self.server) == sha256(staged), 90))
        self.assertTrue(wait_for(lambda: answers(self.port), 60))

    test_the_cases_where_the_bootstrap_holds_back = None
    test_two_bootstraps_started_together_do_the_work_once = None


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
