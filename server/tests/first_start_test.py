"""scripts/run.sh as a new user meets it: a good start says its notice and
where it listens and nothing else, with the password it names; each mistake
a user makes ends with its exit code and one line saying what is wrong,
having written nothing.

    first_start_test.py <RVEnterpriseServer> <source tree>
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

import rvwire
from server_fixture import LISTENING, Server, test_environment

PROGRAM = TREE = None
OK = 2000


def run_script():
    return os.path.join(TREE, "scripts", "run.sh")


def tree_of(folder):
    """Every path under folder with its size: what a run may not change."""
    found = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            found[os.path.relpath(path, folder)] = os.lstat(path).st_size if name in files else None
    return found


def changes(before, after, allowed):
    """The paths added, removed or resized, but for those under allowed."""
    return {path for path in set(before) | set(after)
            if before.get(path, "gone") != after.get(path, "gone") and not path.startswith(allowed)}


class FirstStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="rv_first_start_")
        cls.env = test_environment(cls.folder)
        cls.env.update(RV_NO_SETUP="1", RV_BUILD_DIR=os.path.dirname(os.path.dirname(PROGRAM)))
        for name in ("RV_ROOT", "RV_PORT", "RV_BIND", "RV_TRACE"):
            cls.env.pop(name, None)
        # The install the busy port is tried on.
        cls.install = os.path.join(cls.folder, "install")
        Server(PROGRAM, cls.folder, cls.install, env=dict(cls.env)).start().stop()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def start(self, env):
        """run.sh until its server listens: the lines it said and the port."""
        proc = subprocess.Popen(["bash", run_script()], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        lines = []
        for line in proc.stdout:
            lines.append(line.rstrip("\n"))
            m = LISTENING.search(line)
            if m:
                return proc, lines, int(m.group(1))
        proc.wait(60)
        self.fail("the server did not start:\n" + "\n".join(lines))

    def run_briefly(self, args, extra):
        try:
            # A mistake ends at once: a server that starts instead is stopped.
            return subprocess.run(["bash", run_script()] + args, env=dict(self.env, **extra), capture_output=True,
                                  text=True, timeout=30)
        except subprocess.TimeoutExpired as e:
            said = e.stdout or b""
            if isinstance(said, bytes):
                said = said.decode(errors="replace")
            self.fail("still running after 30 s:\n" + said)

    def test_a_first_start_says_its_notice_and_where_it_listens(self):
        demo = os.path.join(self.folder, "demo")
        env = dict(self.env, RV_ROOT=demo, RV_PORT="0")
        proc, lines, port = self.start(env)
        conn = rvwire.Connection(port)
        conn.user = "RVDevAccount"
        # The password the notice names is the one that logs on.
        notice = lines[0]
        password = notice.split("password ")[1].split(";")[0]
        self.assertEqual(conn.request(1003, rvwire.packed_string(password))[0], OK, "\n".join(lines))
        conn.close()
        proc.send_signal(signal.SIGINT)
        rest = proc.communicate(timeout=60)[0].splitlines()
        self.assertEqual(proc.returncode, 0)
        said = lines + rest
        registry = env["RAVLEN_REGISTRY"]
        self.assertEqual(said, [
            "The demo's account is RVDevAccount with the published default password %s;" % password,
            "change it in the value ServerAccountPassword of "
            "[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]",
            "in %s (a clear value there is replaced by its hash at the next start)." % registry,
            "Stop the server with Ctrl+C.",
            "Making a new install in %s/ from the default root" % demo,
            "RVEnterpriseServer listening on port %d, root %s/" % (port, demo),
            "RVEnterpriseServer stopped.",
        ])

    def test_a_later_start_says_nothing_of_a_build_with_nothing_to_do(self):
        # A build folder of its own, built once, whose programs are the real
        # ones: the set-up's build then has nothing to do, and says nothing.
        source, build = os.path.join(self.folder, "src"), os.path.join(self.folder, "build")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(nothing NONE)\n"
                    "add_custom_command(OUTPUT stamp COMMAND ${CMAKE_COMMAND} -E touch stamp)\n"
                    "add_custom_target(stamps ALL DEPENDS stamp)\n")
        for step in (["-S", source, "-B", build, "-G", "Ninja"], ["--build", build]):
            subprocess.run(["cmake"] + step, check=True, capture_output=True, timeout=120)
        os.makedirs(os.path.join(build, "bin"))
        os.symlink(os.path.join(os.path.dirname(PROGRAM), "RVDemoQuote"), os.path.join(build, "bin", "RVDemoQuote"))
        env = dict(self.env, RV_BUILD_DIR=build)
        del env["RV_NO_SETUP"]
        quote = os.path.join(self.folder, "quote.pdf")
        proc = subprocess.run(["bash", run_script(), "--demo-pdf", quote], env=env, capture_output=True, text=True,
                              timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertEqual(proc.stdout.splitlines()[0], quote)
        self.assertNotIn("ninja", proc.stdout + proc.stderr)

    def test_each_mistake_says_one_line_and_writes_nothing(self):
        busy = socket.socket()
        self.addCleanup(busy.close)
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        busy_port = busy.getsockname()[1]

        others = os.path.join(self.folder, "others")
        os.makedirs(others)
        with open(os.path.join(others, "notes.txt"), "w") as f:
            f.write("my own\n")
        a_file = os.path.join(self.folder, "a-file")
        with open(a_file, "w") as f:
            f.write("not a folder\n")
        new_root = os.path.join(self.folder, "new-root")
        # The start of an install made by hand, which cannot be completed:
        # what was made before the failure goes again.
        blocked = os.path.join(self.folder, "blocked")
        os.makedirs(os.path.join(blocked, "Admin"))
        os.makedirs(os.path.join(blocked, "System"))
        with open(os.path.join(blocked, "System", "bin"), "w") as f:
            f.write("a file where a folder belongs\n")

        # name, arguments, environment, exit code, stream, its first line's start, texts said once in it
        cases = [
            ("unknown option", ["--bogus"], {}, 2, "stderr", 'run.sh: unknown option "--bogus"',
             ["usage: scripts/run.sh"]),
            ("help", ["--help"], {}, 0, "stdout", "usage: scripts/run.sh", ["RV_ROOT", "RV_PORT", "RV_BIND"]),
            ("port in use", [], {"RV_ROOT": self.install, "RV_PORT": str(busy_port)}, 1, "stderr",
             "RVEnterpriseServer: cannot listen on port %d: Address already in use; choose another port with RV_PORT"
             % busy_port, []),
            ("port that is no number", [], {"RV_ROOT": new_root, "RV_PORT": "abc"}, 1, "stderr",
             'RVEnterpriseServer: RV_PORT wants a number from 0 to 65535, not "abc"', []),
            ("root with other files", [], {"RV_ROOT": others, "RV_PORT": "0"}, 1, "stderr",
             "RVEnterpriseServer: the root folder cannot be used: %s/ holds no install but other files (notes.txt)"
             % others, ["new or empty folder"]),
            ("root under a file", [], {"RV_ROOT": os.path.join(a_file, "root"), "RV_PORT": "0"}, 1, "stderr",
             'RVEnterpriseServer: the root folder cannot be used: Cannot make the folder "%s/root/": Not a directory'
             % a_file, []),
            ("root that cannot be completed", [], {"RV_ROOT": blocked, "RV_PORT": "0"}, 1, "stderr",
             'RVEnterpriseServer: the root folder cannot be used: Cannot make the folder "%s/System/bin": ' % blocked,
             []),
            ("root the system keeps", [], {"RV_ROOT": "/proc/rv-first-start/root", "RV_PORT": "0"}, 1, "stderr",
             'RVEnterpriseServer: the root folder cannot be used: Cannot make the folder "/proc/rv-first-start/root/": ',
             []),
            ("PDF the system keeps", ["--demo-pdf", "/proc/quote.pdf"], {}, 1, "stderr", "RVDemoQuote: ",
             ["/proc/quote.pdf"]),
        ]
        for name, args, extra, code, stream, start, texts in cases:
            with self.subTest(name):
                before = tree_of(self.folder)
                proc = self.run_briefly(args, extra)
                said = proc.stdout + proc.stderr
                self.assertEqual(proc.returncode, code, said)
                text = proc.stdout if stream == "stdout" else proc.stderr
                lines = text.splitlines()
                self.assertTrue(lines and lines[0].startswith(start), said)
                for part in texts:
                    self.assertEqual(text.count(part), 1, said)
                if stream == "stderr":
                    # One statement of the failure, not the same said twice;
                    # on stdout at most the notice said before the server starts.
                    self.assertEqual(len(lines), 1, said)
                    self.assertLessEqual(lines[0].lower().count("cannot write"), 1, said)
                    self.assertNotIn("listening", proc.stdout)
                    self.assertNotIn("Making", proc.stdout)
                self.assertNotIn("--port", said)
                self.assertNotIn("XmlFeed", said)
                # A start that cannot listen still logs why in its install.
                self.assertEqual(changes(before, tree_of(self.folder), os.path.join("install", "Admin", "Server Logs")),
                                 set(), said)
        self.assertFalse(os.path.exists("/proc/quote.pdf"))


if __name__ == "__main__":
    PROGRAM, TREE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
