"""The launchers on an install that scripts/install.sh lays out in a
temporary root: the refresh of the programs folder from staging (versions
and the signed list), the start of the real client and of the server, the
start errors and the generic launcher's arguments.

    launchers_test.py <source top> <build folder>
"""
import hashlib
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

TOP, BUILD = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(TOP, "server", "tests"))
import rvwire  # noqa: E402

CRLF2 = "\r\n\r\n"
SECTION = "[HKEY_LOCAL_MACHINE\\Software\\Norvane\\Ravlen Enterprise]"


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def stamp(path, version, work):
    """Sets the file's version stamp (adds the section when missing)."""
    data = b"RVFVERS\0" + struct.pack("<4H", *version)
    stamp_file = os.path.join(work, "stamp.bin")
    with open(stamp_file, "wb") as f:
        f.write(data)
    has = "rv_version" in run(["objdump", "-h", path]).stdout
    option = "--update-section" if has else "--add-section"
    run(["objcopy", option, "rv_version=" + stamp_file, path])


def elf_file(path, base, version, work):
    """A small ELF file at path made from base, with the version (None: no stamp)."""
    shutil.copyfile(base, path)
    os.chmod(path, 0o755)
    if version is not None:
        stamp(path, version, work)


def pids_of(exe):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) == exe:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def cmdline(pid):
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return f.read().split(b"\0")[:-1]


def running_named(name):
    """Ids of the processes whose kernel name is name's first 15 characters."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/comm" % entry) as f:
                if entry.isdigit() and f.read().strip() == name[:15]:
                    found.append(int(entry))
        except OSError:
            pass
    return found


def wait_for(predicate, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def end(pid):
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    if not wait_for(lambda: not os.path.exists("/proc/%d/exe" % pid) or
                    open("/proc/%d/stat" % pid).read().split()[2] == "Z", 30):
        os.kill(pid, signal.SIGKILL)


class Install(unittest.TestCase):
    """One install for the whole class; each test leaves it as it found it."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="rv-launch-")
        w = cls.work
        cls.env = dict(os.environ, RAVLEN_REGISTRY=w + "/registry.ini", XDG_CONFIG_HOME=w + "/config",
                       XDG_DATA_HOME=w + "/data", QT_QPA_PLATFORM="offscreen", RV_BUILD_DIR=BUILD,
                       RV_TRACE="0")
        os.mkdir(w + "/runtime", 0o700)
        cls.env["XDG_RUNTIME_DIR"] = w + "/runtime"
        cls.env.pop("DISPLAY", None)
        cls.env.pop("WAYLAND_DISPLAY", None)
        cls.root = w + "/root/"
        run(["bash", TOP + "/scripts/install.sh", cls.root], env=cls.env)
        cls.programs = cls.root + "Programs/"
        cls.staging = cls.root + "System/bin/"
        keys = w + "/keys"
        os.mkdir(keys)
        run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", keys + "/key.pem"])
        run(["openssl", "pkey", "-in", keys + "/key.pem", "-pubout", "-out", keys + "/public.pem"])
        cls.key = keys + "/key.pem"
        with open(cls.env["RAVLEN_REGISTRY"], "a") as f:
            f.write("UpdatePublicKey=s:%s\n" % (keys + "/public.pem"))
        # Other clients may run on this machine: only the tests of the
        # running check forbid a second one.
        cls.set_client_pref(cls, "AllowMultipleInstances", "String", "True")

    @classmethod
    def tearDownClass(cls):
        for exe in os.listdir(cls.programs):
            for pid in pids_of(cls.programs + exe):
                end(pid)
        shutil.rmtree(cls.work, ignore_errors=True)

    def sign(self, folder, names, after=None):
        """Writes folder's signed list of names with their SHA-256 (after:
        a name whose entry names other bytes)."""
        exts, files = [], ""
        for name in names:
            stem, dot, ext = name.rpartition(".")
            stem, ext = (stem, dot + ext) if dot else (name, "")
            if ext not in exts:
                exts.append(ext)
            files += '<File name="%s" version="1" path="0" url="0" ext="%d" sha256="%s"/>\n' % (
                stem, exts.index(ext), sha256(folder + name))
        xml = ('<?xml version="1.0"?>\n<Filelist>\n<Paths><Path value="bin/"/></Paths>\n'
               '<URLs><URL value="http://127.0.0.1"/></URLs>\n<Extensions>' +
               "".join('<Extension value="%s"/>' % e for e in exts) +
               "</Extensions>\n<Files>\n" + files + "</Files>\n</Filelist>\n")
        with open(folder + "files.xml", "w") as f:
            f.write(xml)
        run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", self.key, "-in", folder + "files.xml",
             "-out", folder + "files.xml.sig"])

    def launch(self, *args, launcher="RavlenEnterprise", env=None):
        """Runs a launcher; its output goes to files, which the programs it
        starts may keep open after it ended."""
        program = launcher if launcher.startswith("/") else self.staging + launcher
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+", newline="") as err:
            done = subprocess.run([program, *args], stdout=out, stderr=err, env=env or self.env, timeout=120,
                                  stdin=subprocess.DEVNULL)
            err.seek(0)
            done.stderr = err.read()
        return done

    def client_pids(self):
        return pids_of(self.programs + "RVClient")

    def end_clients(self):
        for pid in self.client_pids():
            end(pid)
        self.assertTrue(wait_for(lambda: not self.client_pids(), 30))

    def set_client_pref(self, name, type_name, value):
        folder = self.root + "Admin/Settings/ClientPrefs/"
        os.makedirs(folder, exist_ok=True)
        path = folder + name + ".rgf"
        if value is None:
            if os.path.exists(path):
                os.remove(path)
            return
        with open(path, "w", newline="") as f:
            f.write("%s\r\n%d\r\n%s\r\n" % (type_name, len(value), value))


class InstallLayout(Install):
    def test_install_lays_out_programs_staging_registry_and_desktop_entry(self):
        for name in ("RVClient", "RVEnterpriseServer", "libRVSystem.so", "Update.rtp", "RV_Manual.html"):
            self.assertTrue(os.path.isfile(self.programs + name), name)
        for name in ("RavlenEnterprise", "RVELauncher"):
            self.assertTrue(os.access(self.staging + name, os.X_OK), name)
            self.assertFalse(os.path.exists(self.programs + name), name)
        with open(self.env["RAVLEN_REGISTRY"]) as f:
            registry = f.read()
        self.assertIn(SECTION + "\n", registry)
        self.assertIn("RootDir=s:" + self.root + "\n", registry)
        with open(self.work + "/data/applications/ravlen-enterprise.desktop") as f:
            self.assertIn('Exec="%sRavlenEnterprise"\n' % self.staging, f.read())
        # A second install over the first keeps its settings and its one RootDir.
        run(["bash", TOP + "/scripts/install.sh", self.root], env=self.env)
        with open(self.env["RAVLEN_REGISTRY"]) as f:
            self.assertEqual(f.read().count("RootDir="), 1)

    def test_install_refuses_a_folder_that_holds_other_files(self):
        other = self.work + "/other-files"
        os.makedirs(other)
        open(other + "/mine.txt", "w").close()
        failed = subprocess.run(["bash", TOP + "/scripts/install.sh", other], capture_output=True, text=True,
                                env=self.env)
        self.assertNotEqual(failed.returncode, 0)
        self.assertEqual(os.listdir(other), ["mine.txt"])


class Refresh(Install):
    # name, installed version, staged version (None: no stamp), signing, expected
    CASES = [
        ("libhigher.so", (1, 0, 0, 1), (1, 0, 0, 2), "signed", "replaced"),
        ("libequal.so", (1, 2, 0, 0), (1, 2, 0, 0), "signed", "kept"),
        ("liblower.so", (2, 0, 0, 0), (1, 9, 9, 9), "signed", "kept"),
        ("libnostamp.so", (1, 0, 0, 0), None, "signed", "kept"),
        ("libunlisted.so", (1, 0, 0, 0), (3, 0, 0, 0), "unlisted", "kept"),
        ("libchanged.so", (1, 0, 0, 0), (3, 0, 0, 0), "changed", "kept"),
        ("libnew.so", None, (1, 0, 0, 0), "signed", "made"),
        ("libnewnostamp.so", None, None, "signed", "absent"),
        ("Task.rtp", (1, 0, 0, 0), (1, 1, 0, 0), "signed", "replaced"),
        ("Oldtask.rtp", (1, 1, 0, 0), (1, 0, 0, 0), "signed", "kept"),
    ]

    def tearDown(self):
        self.end_clients()

    def test_staged_libraries_and_plugins_by_version_and_signature(self):
        w = self.work
        before = {}
        for name, installed, staged, _, _ in self.CASES:
            if installed is not None or name.startswith("libnew"):
                if installed is not None:
                    elf_file(self.programs + name, "/usr/bin/true", installed, w)
                    before[name] = sha256(self.programs + name)
            elf_file(self.staging + name, "/usr/bin/false", staged, w)
        self.sign(self.staging, [c[0] for c in self.CASES if c[3] != "unlisted"])
        for name, _, _, signing, _ in self.CASES:
            if signing == "changed":
                with open(self.staging + name, "ab") as f:
                    f.write(b"\0")
        env = dict(self.env, RV_TRACE="1")
        result = self.launch(env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, _, _, _, expected in self.CASES:
            target = self.programs + name
            with self.subTest(name=name):
                if expected == "absent":
                    self.assertFalse(os.path.exists(target))
                elif expected == "kept":
                    self.assertEqual(sha256(target), before[name])
                else:
                    self.assertEqual(sha256(target), sha256(self.staging + name))
                    self.assertTrue(os.access(target, os.X_OK), "the mode is kept")
        self.assertIn("Staged file kept: %slibunlisted.so" % self.staging, result.stderr)
        self.assertIn("Staged file kept: %slibchanged.so" % self.staging, result.stderr)
        self.assertNotIn("libequal.so", result.stderr)
        for name, *_ in self.CASES:
            os.remove(self.staging + name)
            if os.path.exists(self.programs + name):
                os.remove(self.programs + name)

    def test_help_files_are_copied_on_every_start_when_signed(self):
        staged = self.staging + "RVClient.html"
        with open(staged, "w") as f:
            f.write("<html><body>Help</body></html>\n")
        with open(self.staging + "Unsigned.html", "w") as f:
            f.write("<html><script>steal()</script></html>\n")
        self.sign(self.staging, ["RVClient.html"])
        installed = self.programs + "RVClient.html"
        for round_ in range(2):
            with open(installed, "w") as f:
                f.write("changed by hand %d\n" % round_)
            os.utime(installed, (1000000000, 1000000000))
            result = self.launch()
            self.assertEqual(result.returncode, 0, result.stderr)
            self.end_clients()
            with open(installed) as f:
                self.assertEqual(f.read(), "<html><body>Help</body></html>\n")
            self.assertEqual(os.stat(installed).st_mtime, os.stat(staged).st_mtime)
        self.assertFalse(os.path.exists(self.programs + "Unsigned.html"))
        for name in ("RVClient.html", "Unsigned.html"):
            os.remove(self.staging + name)
        os.remove(installed)

    def test_staging_is_the_launchers_own_folder_without_the_directories_key(self):
        other = self.work + "/elsewhere/"
        os.makedirs(other)
        shutil.copy2(self.staging + "RavlenEnterprise", other)
        elf_file(other + "libfromother.so", "/usr/bin/true", (1, 0, 0, 0), self.work)
        elf_file(self.staging + "libfromstaging.so", "/usr/bin/true", (1, 0, 0, 0), self.work)
        self.sign(other, ["libfromother.so"])
        self.sign(self.staging, ["libfromstaging.so"])
        result = self.launch(launcher=other + "RavlenEnterprise")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.end_clients()
        self.assertTrue(os.path.exists(self.programs + "libfromother.so"))
        self.assertFalse(os.path.exists(self.programs + "libfromstaging.so"))
        # With the key the install's System/bin/ is staging for every launcher.
        directories = self.root + "Admin/Settings/Directories"
        os.makedirs(directories)
        try:
            result = self.launch(launcher=other + "RavlenEnterprise")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.end_clients()
            self.assertTrue(os.path.exists(self.programs + "libfromstaging.so"))
        finally:
            shutil.rmtree(directories)
            for name in ("libfromother.so", "libfromstaging.so"):
                os.remove(self.programs + name)
            os.remove(self.staging + "libfromstaging.so")


class ClientStart(Install):
    def tearDown(self):
        self.end_clients()
        self.set_client_pref("ShowAppIfLaunchedTwice", "Integer", None)
        self.set_client_pref("AllowMultipleInstances", "String", "True")

    def test_the_real_client_starts_with_the_permit_and_outlives_the_launcher(self):
        result = self.launch()
        self.assertEqual(result.returncode, 0, result.stderr)
        pids = wait_for(self.client_pids)
        self.assertTrue(pids)
        self.assertEqual(cmdline(pids[0]), [(self.programs + "RVClient").encode(), b"-RVLaunchPermit"])
        time.sleep(1)
        self.assertEqual(self.client_pids(), pids, "the client keeps running offscreen")
        os.kill(pids[0], signal.SIGTERM)
        self.assertTrue(wait_for(lambda: not self.client_pids(), 30))

    def test_a_running_client_is_not_started_twice_unless_allowed(self):
        fake_dir = self.work + "/fake/"
        os.makedirs(fake_dir, exist_ok=True)
        shutil.copy2(shutil.which("sleep"), fake_dir + "RVClient")
        fake = subprocess.Popen([fake_dir + "RVClient", "120"])
        try:
            wait_for(lambda: pids_of(fake_dir + "RVClient"))
            cases = [
                (None, "False", 1, "RVClient is already running.\n"),
                ("1", "False", 1, "RVClient is already running. (should launch twice)\n"),
                ("256", "False", 1, "RVClient is already running.\n"),  # only the low byte counts
                (None, "True", 0, None),
            ]
            for twice, multiple, code, text in cases:
                with self.subTest(twice=twice, multiple=multiple):
                    self.set_client_pref("ShowAppIfLaunchedTwice", "Integer", twice)
                    self.set_client_pref("AllowMultipleInstances", "String", multiple)
                    result = self.launch()
                    self.assertEqual(result.returncode, code, result.stderr)
                    if text is not None:
                        self.assertEqual(result.stderr, text)
                    else:
                        self.assertTrue(wait_for(self.client_pids))
        finally:
            fake.kill()
            fake.wait()


class StartErrors(Install):
    def test_start_errors_give_the_users_texts(self):
        with open(self.programs + "plain.txt", "w") as f:
            f.write("echo not a program\n")
        os.chmod(self.programs + "plain.txt", 0o755)
        with open(self.programs + "noexec", "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(self.programs + "noexec", 0o644)
        p = self.programs
        cases = [
            ("missing", "Cannot find file:" + CRLF2 + p + "missing"),
            ("noexec", "Error 13running file:" + CRLF2 + p + "noexec"),
            ("plain.txt", "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)." + CRLF2 +
             p + "plain.txt"),
            ("plain.txt/inner", "Cannot find path to file:" + CRLF2 + p + "plain.txt/inner"),
            ("../x", "Cannot find file:" + CRLF2 + p + "../x"),
            (self.root + "System/bin/RVELauncher", "Cannot find file:" + CRLF2 + p + self.root +
             "System/bin/RVELauncher"),
        ]
        for name, text in cases:
            with self.subTest(name=name):
                result = self.launch(name, launcher="RVELauncher")
                self.assertEqual((result.returncode, result.stderr), (1, text + "\n"))
        result = self.launch(launcher="RVELauncher")
        self.assertEqual((result.returncode, result.stderr), (1, "Cannot find file:" + CRLF2 + p + "\n"))
        os.remove(p + "plain.txt")
        os.remove(p + "noexec")

    def test_the_client_launcher_reports_a_missing_client(self):
        os.rename(self.programs + "RVClient", self.work + "/RVClient.away")
        try:
            result = self.launch()
        finally:
            os.rename(self.work + "/RVClient.away", self.programs + "RVClient")
        self.assertEqual((result.returncode, result.stderr),
                         (1, "Cannot find file:" + CRLF2 + self.programs + "RVClient\n"))

    def test_no_registered_root_gives_the_collected_log(self):
        env = dict(self.env, RAVLEN_REGISTRY=self.work + "/empty-registry.ini")
        result = self.launch(env=env)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "Errors found: \r\n\r\nNo install root is registered.\n"))


class GenericLauncher(Install):
    def test_arguments_arrive_as_they_came(self):
        script = self.programs + "echoargs"
        out = self.work + "/args.bin"
        with open(script, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\0' \"$@\" > '%s'\n" % out)
        os.chmod(script, 0o755)
        result = self.launch("echoargs", "a b", "c", "", "--x=*", launcher="RVELauncher")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertTrue(wait_for(lambda: os.path.exists(out) and os.path.getsize(out) > 0))
        time.sleep(0.2)
        with open(out, "rb") as f:
            self.assertEqual(f.read().split(b"\0")[:-1], [b"a b", b"c", b"", b"--x=*"])
        os.remove(script)

    def test_a_newer_signed_server_is_copied_and_started(self):
        staged = self.staging + "RVEnterpriseServer"
        shutil.copy2(self.programs + "RVEnterpriseServer", staged)
        stamp(staged, (9, 0, 0, 0), self.work)
        self.sign(self.staging, ["RVEnterpriseServer"])
        log = self.work + "/server-out.txt"
        # The launcher never starts a second server, and other servers come
        # and go on a shared machine: the start waits for a moment without one.
        for _ in range(5):
            if not wait_for(lambda: not running_named("RVEnterpriseServer"), 120):
                self.skipTest("another RVEnterpriseServer keeps running on this machine")
            with open(log, "w") as out:
                launcher = subprocess.run([self.staging + "RVELauncher", "RVEnterpriseServer", "-rs", "--root",
                                           self.root, "--port", "0", "--bind", "127.0.0.1"],
                                          stdout=out, stderr=out, env=self.env, timeout=60)
            if launcher.returncode == 0:
                break
        with open(log) as f:
            self.assertEqual(launcher.returncode, 0, f.read())
        server = self.programs + "RVEnterpriseServer"
        try:
            self.assertEqual(sha256(server), sha256(staged))
            def listening():
                with open(log) as f:
                    return next((l for l in f if "listening on port" in l), None)
            line = wait_for(listening)
            self.assertTrue(line)
            port = int(line.split("listening on port ")[1].split(",")[0])
            conn = rvwire.Connection(port)
            self.assertEqual(conn.request(1002, struct.pack("<i", 1))[0], 2000)
            conn.close()
            # The server runs: a second start is refused.
            again = self.launch("RVEnterpriseServer", launcher="RVELauncher")
            self.assertEqual((again.returncode, again.stderr), (1, "RVEnterpriseServer is already running.\n"))
        finally:
            for pid in pids_of(server):
                end(pid)
            os.remove(staged)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
