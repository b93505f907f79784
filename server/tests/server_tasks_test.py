"""The task requests over the real server, from a client written from the
protocol's description: the list, a task's description, values and
schedule, a change keeping a secret, a start, a second start refused while
it runs, the running task's name and lines, a cancel, the logs, a stop of
the system during a run and the start after it; only administrators; and the built-in account's per-run token: the server hands
it to a plug-in, which logs on with it, while the same token from another
process and a wrong one are refused, and it is found in no file.

    server_tasks_test.py <RVEnterpriseServer> <rv_fixture_users> <test plug-in folder>
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import rvwire
from server_fixture import Server, wait_until

PROGRAM = USERS_TOOL = PLUGINS = None
OK, DELAYED, NO_TASK, NO_ADMIN, INVALID_PASSWORD, FAILED = 2000, 2019, 3047, 3012, 3006, 3001
SCHEDULE = '<TaskTimer TaskName="%s"></TaskTimer>'


read_word = rvwire.read_word_string
words = rvwire.word_strings


def values(task, **params):
    body = "".join('<Param Name="%s" ParamType="tptString">%s</Param>' % kv for kv in params.items())
    return '<?xml version="1.0"?><TaskParams Name="%s">%s</TaskParams>' % (task, body)


def task_install(folder, plugins, users):
    """The server runs plug-ins from its own folder: a copy of the program
    and its engine in folder, the test plug-ins (file: name there) beside
    them, and a root with the users.  Answers the program and the root."""
    programs = os.path.join(folder, "programs")
    os.makedirs(programs)
    for name in ("RVEnterpriseServer", "libRVSystem.so"):
        shutil.copy2(os.path.join(os.path.dirname(PROGRAM), name), programs)
    for plugin, name in plugins.items():
        shutil.copy2(os.path.join(PLUGINS, plugin), os.path.join(programs, name))
    root = os.path.join(folder, "root")
    os.makedirs(os.path.join(root, "Admin"))
    subprocess.check_call([USERS_TOOL, os.path.join(root, "Admin", "RVUsers.bin")] + list(users))
    return os.path.join(programs, "RVEnterpriseServer"), root


class TaskRequests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="rv_tasks_")
        program, root = task_install(cls.folder, {"rv_task_complete.rtp": "test.rtp", "rv_task_logon.rtp": "logon.rtp"},
                                     ("boss:pw2:admin", "clerk:pw1"))
        cls.server = Server(program, cls.folder, root).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def connect(self, user, password):
        conn = rvwire.Connection(self.server.port)
        self.addCleanup(conn.close)
        conn.user = user
        self.assertEqual(conn.request(1003, rvwire.packed_string(password))[0], OK)
        return conn

    def running(self, conn):
        """The running task's name and its lines."""
        result, body = conn.request(1090, b"\x01")
        self.assertEqual(result, OK)
        name, at = read_word(body)
        lines = []
        if at < len(body):
            (count,) = struct.unpack_from("<i", body, at)
            at += 4
            for _ in range(count):
                line, at = read_word(body, at)
                lines.append(line)
        return name, lines

    def wait_for_end(self, conn):
        self.assertTrue(wait_until(lambda: self.running(conn)[0] == "", 30))

    def info(self, conn, task):
        """A task's description, stored values and schedule (1091)."""
        result, body = conn.request(1091, words(task))
        self.assertEqual(result, OK)
        texts, at = [], 0
        for _ in range(3):
            text, at = read_word(body, at)
            texts.append(text)
        return texts

    def task_log(self, conn, task):
        result, body = conn.request(1094, words(task))
        self.assertEqual(result, OK)
        return read_word(body)[0]

    def test_only_administrators(self):
        clerk = self.connect("clerk", "pw1")
        for code, body in ((1089, b""), (1091, words("Test Task")), (1093, words("Test Task")),
                           (1094, words("Server Log"))):
            self.assertEqual(clerk.request(code, body)[0], NO_ADMIN, code)

    def test_list_change_start_cancel_and_logs(self):
        boss = self.connect("boss", "pw2")
        result, body = boss.request(1089)
        self.assertEqual(result, OK)
        (count,) = struct.unpack_from("<i", body)
        names, at = [], 4
        for _ in range(count):
            name, at = read_word(body, at)
            names.append(name)
        self.assertEqual(sorted(names), ["Logon Task", "Test Task"])

        self.assertEqual(boss.request(1091, words("No Such Task"))[0], NO_TASK)
        self.assertEqual(boss.request(1092, words("Test Task", values("Test Task", Folder="wait", MailPassword="s3cret"),
                                                   SCHEDULE % "Test Task"))[0], OK)
        description, stored, schedule = self.info(boss, "test task")
        self.assertIn('Name="MailPassword"', description)
        self.assertIn(">wait<", stored)
        self.assertNotIn("s3cret", stored)  # secrets come back empty
        self.assertIn("<TaskTimer", schedule)
        # Unreadable XML stores nothing.
        self.assertEqual(boss.request(1092, words("Test Task", "<TaskParams", SCHEDULE % "Test Task"))[0], FAILED)
        self.assertEqual(self.info(boss, "Test Task")[1], stored)

        self.assertEqual(boss.request(1093, words("Test Task"))[0], OK)
        self.assertEqual(boss.request(1093, words("Test Task"))[0], DELAYED)
        self.assertEqual(self.running(boss)[0].upper(), "TEST TASK")
        # Cancelling another task asks nothing of the running one.
        self.assertEqual(boss.request(1096, words("Another Task"))[0], OK)
        self.assertNotIn("cancel requested", self.task_log(boss, "Test Task"))
        self.assertEqual(self.running(boss)[0].upper(), "TEST TASK")
        self.assertEqual(boss.request(1096, words("  test task "))[0], OK)
        self.wait_for_end(boss)
        log = self.task_log(boss, "Test Task")
        self.assertIn("test task cancel requested.", log)
        self.assertIn("stopped", log)
        self.assertIn("Task Started: TEST TASK", self.task_log(boss, "server log"))
        self.assertEqual(boss.request(1095, words("Test Task"))[0], OK)
        self.assertEqual(self.task_log(boss, "Test Task"), "")
        self.assertEqual(boss.request(1094, words("No Such Task"))[0], NO_TASK)

    def test_stop_during_a_run_ends_the_task_and_start_brings_the_tasks_back(self):
        boss = self.connect("boss", "pw2")
        self.assertEqual(boss.request(1092, words("Test Task", values("Test Task", Folder="wait"),
                                                   SCHEDULE % "Test Task"))[0], OK)
        self.assertEqual(boss.request(1093, words("Test Task"))[0], OK)
        self.assertEqual(self.running(boss)[0].upper(), "TEST TASK")
        self.assertEqual(boss.request(1040)[0], OK)
        # Stopped: the task has ended, only 1090 answers, with no task.
        self.assertEqual(self.running(boss), ("", []))
        self.assertEqual(boss.request(1089)[0], FAILED)
        self.assertEqual(boss.request(1093, words("Test Task"))[0], FAILED)
        self.assertEqual(boss.request(1041)[0], OK)
        result, body = boss.request(1089)
        self.assertEqual((result, struct.unpack_from("<i", body)[0]), (OK, 2))

    def test_plugin_logs_on_with_the_run_token_and_no_one_else_can(self):
        boss = self.connect("boss", "pw2")
        handed = os.path.join(self.folder, "handed-token")
        steer = "port=%d file=%s" % (self.server.port, handed)
        self.assertEqual(boss.request(1092, words("Logon Task", values("Logon Task", Folder=steer),
                                                   SCHEDULE % "Logon Task"))[0], OK)
        self.assertEqual(boss.request(1093, words("Logon Task"))[0], OK)
        self.wait_for_end(boss)
        log = self.task_log(boss, "Logon Task")
        self.assertIn("log-on 2000", log)
        self.assertIn("wrong log-on 3006", log)
        with open(handed) as f:
            token = f.read()
        os.remove(handed)
        self.assertRegex(token, "^[0-9a-f]{64}$")
        # The same token from this (another) process is a wrong password.
        outside = rvwire.Connection(self.server.port)
        self.addCleanup(outside.close)
        outside.user = "RVDevAccount"
        self.assertEqual(outside.request(1003, rvwire.packed_string(token))[0], INVALID_PASSWORD)
        # Written nowhere: not in the logs, the settings or the registry store.
        for folder, _, files in os.walk(self.folder):
            for name in files:
                with open(os.path.join(folder, name), "rb") as f:
                    self.assertNotIn(token.encode(), f.read(), os.path.join(folder, name))


def repeating(task, interval, unit="tuMinutes", windows=""):
    """A repeating, enabled schedule in the order the timer writes it."""
    return ('<TaskTimer TaskName="%s"><TimeInterval>%s</TimeInterval><TimeType>ttRepetitive</TimeType>'
            '<TimeUnit>%s</TimeUnit><TimeWindows>%s</TimeWindows><Enabled>True</Enabled></TaskTimer>'
            % (task, interval, unit, windows))


class Schedules(unittest.TestCase):
    """A schedule that cannot fire as written is refused by 1092, the one
    stored kept; one found so in the store is left off and the server
    starts."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="rv_schedules_")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program, self.root = task_install(self.folder, {"rv_task_complete.rtp": "test.rtp"}, ("boss:pw2:admin",))

    def start(self):
        server = Server(self.program, self.folder, self.root).start(timeout=30)
        self.addCleanup(server.stop)
        conn = rvwire.Connection(server.port)
        self.addCleanup(conn.close)
        conn.user = "boss"
        self.assertEqual(conn.request(1003, rvwire.packed_string("pw2"))[0], OK)
        return server, conn

    def schedule(self, conn):
        result, body = conn.request(1091, words("Test Task"))
        self.assertEqual(result, OK)
        at = 0
        for _ in range(3):
            text, at = read_word(body, at)
        return text

    def change(self, conn, timer):
        return conn.request(1092, words("Test Task", values("Test Task"), timer))

    def test_refused_when_set_and_left_off_when_read(self):
        server, boss = self.start()
        # Written by the timer itself: the interval comes before its unit.
        self.assertEqual(self.change(boss, repeating("Test Task", 30))[0], OK)
        kept = self.schedule(boss)
        self.assertIn("<TimeInterval>30</TimeInterval>", kept)
        for timer, named in ((repeating("Test Task", 0), "TimeInterval 0"),
                             (repeating("Test Task", -1, "tuSeconds"), "TimeInterval -1"),
                             (repeating("Test Task", 5, windows="09:00-12:00"), "holds no time window")):
            result, body = self.change(boss, timer)
            self.assertEqual(result, FAILED, timer)
            self.assertIn(named, rvwire.read_packed_string(body)[0])
            self.assertEqual(self.schedule(boss), kept)

        # A firing today, then an interval of 0 put into the store by hand:
        # the next start leaves the timer off and listens.
        self.assertEqual(self.change(boss, repeating("Test Task", 5))[0], OK)
        self.assertEqual(boss.request(1093, words("Test Task"))[0], OK)
        server.stop()
        stored = None
        for folder, _, files in os.walk(os.path.join(self.root, "Admin")):
            if os.path.basename(folder).lower() == "test task" and "TimeInterval.rgf" in files:
                stored = os.path.join(folder, "TimeInterval.rgf")
        self.assertIsNotNone(stored)
        with open(stored, "rb") as f:
            lines = f.read().split(b"\r\n")
        lines[2] = b"0"
        with open(stored, "wb") as f:
            f.write(b"\r\n".join(lines))
        server, boss = self.start()
        self.assertTrue(wait_until(lambda: any("TimeInterval 0" in line for line in server.server_log()), 10),
                        server.server_log())
        self.assertEqual(boss.request(1089)[0], OK)
        self.assertIn("<Enabled>False</Enabled>", self.schedule(boss))
        # Its task still starts by hand.
        self.assertEqual(boss.request(1093, words("Test Task"))[0], OK)


if __name__ == "__main__":
    PROGRAM, USERS_TOOL, PLUGINS = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()
