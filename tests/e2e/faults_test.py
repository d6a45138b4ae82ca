"""Fault tests: the real binaries under failed writes, broken package tools
and interruptions (large inputs are in faults_large_test.py). Whatever failed
must be said clearly, and nothing written earlier may be lost or left behind."""

import glob
import json
import os
import resource
import signal
import subprocess
import time

from support import ScratchTestCase
from world.images import build as images

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.environ.get("KIT_SOURCE_DIR") or os.path.abspath(os.path.join(HERE, "..", ".."))
PACKAGE_TOOL = os.path.join(HERE, "fault_tools", "package_tool")
SUDO_DIR = os.path.join(SOURCE_DIR, "tests", "world", "sudo")
IMAGE_WORKBOOK = "镜像预装包报告.xlsx"
CHECK_WORKBOOK = "api检查报告.xlsx"
# A safety net against a hanging program, not a measurement.
DEADLINE = 600


def limits(file_size):
    """Returns a preexec function setting the file-size limit as `ulimit -f`
    would; SIGXFSZ keeps its default action (subprocess restores it)."""
    def apply():
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
    return apply


class FaultTestCase(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ.get("KIT_SURFSCAN", "")
        self.pkgledger = os.environ.get("KIT_PKGLEDGER", "")
        self.imgdelta = os.environ.get("KIT_IMGDELTA", "")
        self.tool_log = os.path.join(self.scratch, "tool.log")

    def spawn(self, argv, env=None, preexec=None, stdin=subprocess.DEVNULL, cwd=None):
        return subprocess.run([str(a) for a in argv], cwd=cwd or self.scratch, env=env, stdin=stdin,
                              capture_output=True, encoding="utf-8", errors="replace",
                              preexec_fn=preexec, timeout=DEADLINE)

    def env(self, **variables):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("IMGDELTA_", "SURFSCAN_", "FAULT_TOOL_"))}
        env["FAULT_TOOL_LOG"] = self.tool_log
        env.update(variables)
        return env

    def tool_on_path(self, *names):
        """Puts the misbehaving tool first on PATH under the given names."""
        bin_dir = os.path.join(self.scratch, "tool-bin")
        os.makedirs(bin_dir, exist_ok=True)
        for name in names:
            os.symlink(PACKAGE_TOOL, os.path.join(bin_dir, name))
        return bin_dir + os.pathsep + os.environ["PATH"]

    def tool_calls(self):
        if not os.path.exists(self.tool_log):
            return []
        with open(self.tool_log) as f:
            return f.read().splitlines()

    def write(self, name, text):
        path = os.path.join(self.scratch, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return path

    def read_bytes(self, name):
        with open(os.path.join(self.scratch, name), "rb") as f:
            return f.read()

    def hidden_files(self, directory=None):
        return sorted(n for n in os.listdir(directory or self.scratch) if n.startswith("."))


class FailedSaveTest(FaultTestCase):
    """A save that runs into the file-size limit mid-way keeps the earlier
    file byte for byte, says what failed and exits non-zero (not by a signal)."""

    LIMIT = 16 * 1024

    def assertSaveFailed(self, proc, name, earlier, stream):
        self.assertGreater(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertIn(name, getattr(proc, stream))
        self.assertEqual(self.read_bytes(name), earlier)
        self.assertEqual(self.hidden_files(), [])

    def test_inventory_forms(self):
        self.write("small", "NOT_A_NAME\n")
        # Names that are not package names reach no tool but still give one record each.
        self.write("big", "".join("NOT_A_NAME_%d\n" % i for i in range(4000)))
        for output, stream in (("yaml", "stderr"), ("json", "stderr"), ("xlsx", "stdout")):
            name = "report." + output
            with self.subTest(output=output):
                proc = self.spawn([self.pkgledger, "-filename", "small", "-output", output])
                self.assertEqual(proc.returncode, 0, proc.stderr)
                earlier = self.read_bytes(name)
                proc = self.spawn([self.pkgledger, "-filename", "big", "-output", output],
                                  preexec=limits(self.LIMIT))
                self.assertSaveFailed(proc, name, earlier, stream)

    def test_image_workbook(self):
        images.build_image(os.path.join(self.scratch, "small.iso"), packages=[("p%d" % i, "1") for i in range(3)])
        images.build_image(os.path.join(self.scratch, "big.iso"),
                           packages=[("package-%d" % i, "1.%d-1" % i) for i in range(3000)])
        proc = self.spawn([self.imgdelta, "small.iso", "small.iso", "xlsx"])
        self.assertEqual(proc.returncode, 0, proc.stdout)
        earlier = self.read_bytes(IMAGE_WORKBOOK)
        proc = self.spawn([self.imgdelta, "small.iso", "big.iso", "xlsx"], preexec=limits(self.LIMIT))
        self.assertSaveFailed(proc, IMAGE_WORKBOOK, earlier, "stdout")
        self.assertIn("save %s failed. e: " % IMAGE_WORKBOOK, proc.stdout)

    def test_check_workbook(self):
        self.write("report/api/foo.txt", "foo 1.0-1 --> 1.1-1\n[Add_fun] : foo_new\n")
        os.makedirs(os.path.join(self.scratch, "report", "abi"))
        proc = self.spawn([self.surfscan, "-xlsx", "https://reports.example.org/"])
        self.assertEqual(proc.returncode, 0, proc.stdout)
        earlier = self.read_bytes(CHECK_WORKBOOK)
        for i in range(1500):
            self.write("report/api/package-%d.txt" % i,
                       "package-%d 1.0-1 --> 1.1-1\n[Add_fun] : f%d\n[Del_fun] : g%d\n" % (i, i, i))
        proc = self.spawn([self.surfscan, "-xlsx", "https://reports.example.org/"],
                          preexec=limits(self.LIMIT))
        self.assertSaveFailed(proc, CHECK_WORKBOOK, earlier, "stdout")
        self.assertIn("[Error] ", proc.stdout)


class BrokenPackageToolTest(FaultTestCase):
    """A package tool that is killed, or that would wait for input forever, is
    a failed fetch or lookup; the run goes on with the next package."""

    def run_with_open_stdin(self, argv, env):
        # The write end stays open: a tool that inherited this input would hang.
        read_end, write_end = os.pipe()
        try:
            return self.spawn(argv, env=env, stdin=read_end)
        finally:
            os.close(read_end)
            os.close(write_end)

    def test_surfscan_change_list(self):
        self.write("changes", "Upgrade alpha 1.0-1 -> 1.1-1\nUpgrade beta 2.0-1 -> 2.1-1\n")
        for mode in ("kill", "stdin"):
            for check in ("api", "abi"):
                with self.subTest(mode=mode, check=check):
                    if os.path.exists(self.tool_log):
                        os.remove(self.tool_log)
                    proc = self.run_with_open_stdin([self.surfscan, "-mode", check, "-filename", "changes"],
                                                    self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE=mode))
                    self.assertEqual(proc.returncode, 1, proc.stdout + proc.stderr)
                    calls = "\n".join(self.tool_calls())
                    for name in ("alpha", "beta"):
                        self.assertIn(name, calls)
                        self.assertRegex(proc.stdout, r"(?m)^(\d+/\d+ )?\[Warning\] .*Fail.*%s" % name)

    def test_pkgledger_lookups(self):
        self.write("list", "alpha\nbeta\n")
        path = self.tool_on_path("apt-cache", "apt")
        for mode in ("kill", "stdin"):
            with self.subTest(mode=mode):
                env = self.env(PATH=path, FAULT_TOOL_MODE=mode)
                proc = self.run_with_open_stdin([self.pkgledger, "-filename", "list", "-output", "json"], env)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertRegex(proc.stderr, r"\[ERROR\] .*alpha")
                self.assertRegex(proc.stderr, r"\[ERROR\] .*beta")
                with open(os.path.join(self.scratch, "report.json")) as f:
                    self.assertEqual(len(json.load(f)), 2)

    def test_imgdelta_lookups(self):
        images.build_image(os.path.join(self.scratch, "a.iso"), packages=[("alpha", "1.0"), ("beta", "2.0")])
        for mode in ("kill", "stdin"):
            with self.subTest(mode=mode):
                proc = self.run_with_open_stdin([self.imgdelta, "a.iso"],
                                                self.env(IMGDELTA_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE=mode))
                self.assertEqual(proc.returncode, 0, proc.stdout)
                self.assertIn("alpha", proc.stdout)
                self.assertIn("beta", proc.stdout)
                calls = "\n".join(self.tool_calls())
                self.assertIn("alpha", calls)
                self.assertIn("beta", calls)


class InterruptTest(FaultTestCase):
    """SIGTERM to the program, or SIGINT to its process group (as a terminal's
    Ctrl-C sends it), leaves no temporary file, directory or mount point."""

    SIGNALS = (("SIGTERM", signal.SIGTERM, False), ("SIGINT", signal.SIGINT, True))

    def interrupt_when(self, argv, env, ready, cwd=None):
        """Starts argv and returns its process once ready(process) holds."""
        proc = subprocess.Popen([str(a) for a in argv], cwd=cwd or self.scratch, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
                                preexec_fn=default_interrupt_actions)
        try:
            waited = 0.0
            while not ready(proc) and proc.poll() is None and waited < DEADLINE:
                time.sleep(0.01)
                waited += 0.01
            self.assertIsNone(proc.poll(), "the program ended before the moment to interrupt it came")
            return proc
        except BaseException:
            kill_group(proc)
            raise

    def finish(self, proc, signum, to_group):
        try:
            if to_group:
                os.killpg(proc.pid, signum)
            else:
                os.kill(proc.pid, signum)
            status = proc.wait(timeout=DEADLINE)
        finally:
            kill_group(proc)  # what the tool stand-ins left running
        self.assertNotEqual(status, 0)

    def test_surfscan_tag_file(self):
        trees = os.path.join(self.scratch, "trees")
        for version in ("1.0", "1.1"):
            write_source_tree(trees, "big", version, 2 * 1024 * 1024)
        env = self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="source", FAULT_TOOL_TREES=trees)
        for label, signum, to_group in self.SIGNALS:
            with self.subTest(signal=label):
                workdir = os.path.join(self.scratch, label)  # a workspace of its own
                os.mkdir(workdir)
                # Other suites' runs may have tag files in /tmp at the same time:
                # this run's is the one its tag generator was told to write. The
                # moment comes once the generator has written it and the program
                # is reading it.
                tag_files = set()
                def reading(proc):
                    running = running_tag_files(proc.pid)
                    tag_files.update(running)
                    return not running and any(os.path.exists(path) for path in tag_files)
                proc = self.interrupt_when(
                    [self.surfscan, "-pkgname", "big", "-oldversion", "1.0-1", "-newversion", "1.1-1"], env,
                    reading, cwd=workdir)
                self.finish(proc, signum, to_group)
                self.assertEqual([path for path in tag_files if os.path.exists(path)], [])

    def test_pkgledger_licence_directory(self):
        self.write("list", "alpha\n")
        env = self.env(PATH=self.tool_on_path("apt-cache", "apt"), FAULT_TOOL_MODE="hang")
        for label, signum, to_group in self.SIGNALS:
            with self.subTest(signal=label):
                os.path.exists(self.tool_log) and os.remove(self.tool_log)
                proc = self.interrupt_when([self.pkgledger, "-filename", "list"], env,
                                           lambda proc: "ready" in self.tool_calls())
                self.finish(proc, signum, to_group)
                self.assertEqual(glob.glob(os.path.join(self.scratch, "getLicenses_*")), [])

    def test_imgdelta_mount_points(self):
        images.build_image(os.path.join(self.scratch, "a.iso"), packages=[("alpha", "1.0")],
                           status="Package: alpha\nStatus: install ok installed\nVersion: 1.0\n")
        # A sudo that waits (once) at a given step: before the second mount, so
        # that the first one is in place; or in the umount, which a Ctrl-C also
        # reaches and ends.
        marker = os.path.join(self.scratch, "waiting")
        slow_sudo = self.write("slow-sudo/sudo", (
            "#!/bin/sh\n"
            "case \"$*\" in *\"$SLOW_SUDO_STEP\"*) [ -e %s ] || { touch %s; sleep 2; };; esac\n"
            "exec %s/sudo \"$@\"\n") % (marker, marker, SUDO_DIR))
        os.chmod(slow_sudo, 0o755)
        for step in ("filesystem.squashfs", "umount"):
            env = self.env(IMGDELTA_AS_ROOT="true", IMGDELTA_PASSWORD="secret", SLOW_SUDO_STEP=step,
                           PATH=os.path.dirname(slow_sudo) + os.pathsep + SUDO_DIR + os.pathsep + os.environ["PATH"])
            for label, signum, to_group in self.SIGNALS:
                with self.subTest(step=step, signal=label):
                    os.path.exists(marker) and os.remove(marker)
                    proc = self.interrupt_when([self.imgdelta, "a.iso"], env, lambda proc: os.path.exists(marker))
                    self.finish(proc, signum, to_group)
                    self.assertEqual(sorted(n for n in os.listdir(self.scratch) if n.startswith("tmp")), [])


def running_tag_files(pid):
    """Returns the tag files ("-f PATH") that the running children of pid write."""
    paths = []
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = f.read().split()
    except OSError:
        return paths
    for child in children:
        try:
            with open("/proc/%s/cmdline" % child, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        paths += [arg[3:].decode() for arg in argv if arg.startswith(b"-f /tmp/surfscan-tags")]
    return paths


def default_interrupt_actions():
    # A test run started in the background inherits SIGINT ignored; the
    # program must meet it as a terminal's Ctrl-C would come.
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def write_source_tree(trees, name, version, header_size):
    """Writes the unpacked source tree NAME-VERSION that the tool stand-in
    fetches: a debian/ directory and one C header of about header_size bytes,
    many prototypes and structures."""
    tree = os.path.join(trees, "%s-%s" % (name, version))
    os.makedirs(os.path.join(tree, "debian"))
    os.makedirs(os.path.join(tree, "include"))
    with open(os.path.join(tree, "include", name + ".h"), "w") as f:
        i = 0
        while f.tell() < header_size:
            f.write("int big_function_%d(const char *name, unsigned long count, double factor);\n"
                    "struct big_struct_%d { int first; long second; char name[16]; };\n" % (i, i))
            i += 1
