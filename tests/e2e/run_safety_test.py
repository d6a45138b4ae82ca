"""Runs that must lose nothing: one run at a time per workspace, directory or
workbook; saves through symbolic links; interruptions that leave nothing
running and nothing half-written; failures that say why; links a workbook
cannot hold. The real binaries, with the tool stand-in of fault_tools where
a run must wait or misbehave at a known point."""

import os
import re
import shutil
import signal
import subprocess
import time

import openpyxl
import yaml

from faults_test import DEADLINE, PACKAGE_TOOL, FaultTestCase, default_interrupt_actions, kill_group
from world.apt import AptEnvironment
from world.images import build as images

LOG_PREFIX = r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "
IMAGE_WORKBOOK = "镜像预装包报告.xlsx"
CHECK_WORKBOOK = "api检查报告.xlsx"
CHANGE_SHEET = "软件包变动列表"
FULL_LIST_SHEET = "软件包预装列表"
API_SHEET = "日构建对比基线源码API变动情况-AMD64"
ABI_SHEET = "对比基线软件包ABI变动情况-AMD64"


def running(pid):
    """Tells whether a process still runs (a zombie, which no init here may
    reap, does not)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class SafetyTestCase(FaultTestCase):
    def world_env(self, **variables):
        """The fault tests' clean environment with apt pointed at the test world."""
        apt = self.apt_env()
        return self.env(APT_CONFIG=apt.config_path, LC_ALL="C.UTF-8", **variables)

    def broken_world_env(self, source, **variables):
        """An environment whose apt sees a copy of the test world from which the
        source package's archives are gone: the index answers, the fetch fails."""
        world = os.path.join(self.scratch, "broken-world")
        shutil.copytree(os.path.join(self.world_dir, "repo"), os.path.join(world, "repo"))
        pool = os.path.join(world, "repo", "pool", "main", source)
        for name in os.listdir(pool):
            if ".tar." in name:
                os.remove(os.path.join(pool, name))
        apt = AptEnvironment(world, os.path.join(self.scratch, "broken-apt"))
        return self.env(APT_CONFIG=apt.config_path, LC_ALL="C.UTF-8", **variables)

    def start(self, argv, env, cwd=None, **options):
        return subprocess.Popen([str(a) for a in argv], cwd=cwd or self.scratch, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                encoding="utf-8", errors="replace", **options)

    # SIGTERM to the program, or SIGINT to its process group as a terminal's Ctrl-C sends it.
    SIGNALS = (("SIGTERM", signal.SIGTERM, False), ("SIGINT", signal.SIGINT, True))

    def interrupt_when_ready(self, proc, count, signum, to_group, never_ready):
        """Waits until the tool stand-in has reported count ready processes, then
        sends signum to the run (to its process group when to_group) and waits for
        its end; returns its standard output and those processes. Whatever is left
        running is killed either way."""
        pids = []
        try:
            while len(pids) < count and proc.poll() is None:
                pids = [int(p) for line in self.tool_calls() if line.startswith("ready ")
                        for p in line.split()[1:]]
                time.sleep(0.01)
            self.assertEqual(len(pids), count, never_ready)
            (os.killpg if to_group else os.kill)(proc.pid, signum)
            out, _ = proc.communicate(timeout=DEADLINE)
        finally:
            kill_group(proc)
            for pid in pids:
                if running(pid):
                    os.kill(pid, signal.SIGKILL)
        return out, pids


class OneRunAtATimeTest(SafetyTestCase):
    """Two runs started together on one workspace, directory or workbook: the
    one that gets the lock waits in the tool stand-in until the test opens its
    gate; the other must stop at once with exit status 1, having written
    nothing. The first then finishes as if it had been alone."""

    def setUp(self):
        super().setUp()
        self.gate = os.path.join(self.scratch, "gate")

    def race(self, first, second):
        """Starts both (argv, env) runs at once and returns (refused, finished),
        each an (index, status, stdout, stderr) tuple."""
        procs = [self.start(argv, env) for argv, env in (first, second)]
        try:
            deadline = time.monotonic() + DEADLINE
            while (all(p.poll() is None for p in procs) and self.tool_calls().count("waiting") < 2
                   and time.monotonic() < deadline):
                time.sleep(0.01)
            ended = [i for i, p in enumerate(procs) if p.poll() is not None]
            self.assertEqual(len(ended), 1, "exactly one run must stop while the other holds the lock")
            refused = ended[0]
            out, err = procs[refused].communicate()
            waiting = procs[1 - refused]
            while "waiting" not in self.tool_calls() and waiting.poll() is None:
                time.sleep(0.01)
            self.assertIsNone(waiting.poll(), "the run holding the lock ended before its gate opened")
            open(self.gate, "w").close()
            wout, werr = waiting.communicate(timeout=DEADLINE)
            return (refused, procs[refused].returncode, out, err), (1 - refused, waiting.returncode, wout, werr)
        finally:
            open(self.gate, "w").close()  # no stand-in waits on after a failure
            for p in procs:
                if p.poll() is None:
                    p.kill()
                    p.communicate()

    def test_surfscan_workspace(self):
        env = self.world_env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="gate", FAULT_TOOL_REAL="apt",
                             FAULT_TOOL_GATE=self.gate)
        argv = [self.surfscan, "-pkgname", "libfoo", "-oldversion", "1.0-1", "-newversion", "1.1-1"]
        (_, status, out, err), (_, done, dout, derr) = self.race((argv, env), (argv, env))
        self.assertEqual((status, out, err), (1, "[Error]  one run at a time per workspace: lock .surfscan.lock is "
                                                 "held by another process\n程序退出.\n", ""))
        self.assertEqual(done, 0, dout + derr)
        self.assertIn("[Ok]  Have change: libfoo 1.0-1 --> 1.1-1\n", dout)
        with open(os.path.join(self.scratch, "report", "api", "libfoo.txt")) as f:
            report = f.read()
        self.assertEqual(report.count("libfoo 1.0-1 --> 1.1-1\n"), 1)
        self.assertEqual(report.count("[Del_export_fun] : int foo_legacy_call(int flags)\n"), 1)
        self.assertEqual(self.hidden_files(), [])

    def test_pkgledger_directory(self):
        self.write("list", "libfoo\n")
        env = self.world_env(PATH=self.tool_on_path("apt-cache", "apt"), FAULT_TOOL_MODE="gate",
                             FAULT_TOOL_GATE=self.gate)
        runs = [([self.pkgledger, "-filename", "list", "-output", output], env) for output in ("yaml", "json")]
        (refused, status, out, err), (_, done, _, derr) = self.race(*runs)
        self.assertEqual((status, out), (1, ""))
        self.assertRegex(err, "^" + LOG_PREFIX + re.escape(
            "[ERROR] one run at a time per directory: lock .pkgledger.lock is held by another process") + "\n$")
        self.assertEqual(done, 0, derr)
        self.assertFalse(os.path.exists(os.path.join(self.scratch, "report." + ("yaml", "json")[refused])))
        with open(os.path.join(self.scratch, "report." + ("json", "yaml")[refused])) as f:
            [record] = yaml.safe_load(f)  # YAML reads JSON too
        self.assertEqual(record.get("Name", record.get("SourceName")), "libfoo")
        self.assertIn("GPL-2+ with OpenSSL exception", record["Licenses"])
        self.assertEqual(self.hidden_files(), [])

    def test_imgdelta_workbook_under_two_names(self):
        # One run names the workbook through a link, the other by its target:
        # one workbook, one lock.
        for arch in ("amd64", "arm64"):
            for side, version in (("old", "1.0"), ("new", "1.1")):
                images.build_image(os.path.join(self.scratch, "%s-%s.iso" % (arch, side)), arch=arch,
                                   packages=[("base-files", version), ("only-" + arch, version)])
        os.mkdir(os.path.join(self.scratch, "store"))
        os.symlink("store/book.xlsx", os.path.join(self.scratch, "book.xlsx"))
        tool = dict(IMGDELTA_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="gate", FAULT_TOOL_REAL="true",
                    FAULT_TOOL_GATE=self.gate)
        runs = [([self.imgdelta, "amd64-old.iso", "amd64-new.iso", "xlsx"], self.env(IMGDELTA_XLSX_NAME="book", **tool)),
                ([self.imgdelta, "arm64-old.iso", "arm64-new.iso", "xlsx"],
                 self.env(IMGDELTA_XLSX_NAME="store/book.xlsx", **tool))]
        (refused, status, out, _), (_, done, dout, derr) = self.race(*runs)
        self.assertEqual((status, out), (1, "[error]: one run at a time per workbook: lock store/.book.xlsx.lock is "
                                            "held by another process\n"))
        self.assertEqual(done, 0, dout + derr)
        self.assertIn(" finish", dout)
        # The refused run, run again, adds its block beside the first one's.
        again = self.spawn(*runs[refused])
        self.assertEqual(again.returncode, 0, again.stdout)
        self.assertTrue(os.path.islink(os.path.join(self.scratch, "book.xlsx")))
        sheet = openpyxl.load_workbook(os.path.join(self.scratch, "store", "book.xlsx"))[CHANGE_SHEET]
        self.assertEqual(sorted(c.value for c in sheet[2] if c.value), ["amd64", "arm64"])
        self.assertEqual(self.hidden_files(os.path.join(self.scratch, "store")), [])


class LinkedOutputTest(SafetyTestCase):
    """An output file that is a symbolic link (a shared report linked into
    several places) stays a link; the save replaces its final target."""

    def link_chain(self, name, target):
        """Links name -> links/NAME -> ../store/target (relative links) and returns the target's path."""
        for directory in ("links", "store"):
            os.makedirs(os.path.join(self.scratch, directory), exist_ok=True)
        os.symlink(os.path.join("..", "store", target), os.path.join(self.scratch, "links", name))
        os.symlink(os.path.join("links", name), os.path.join(self.scratch, name))
        return os.path.join(self.scratch, "store", target)

    def assertStillLinked(self, name, target):
        self.assertTrue(os.path.islink(os.path.join(self.scratch, name)))
        self.assertTrue(os.path.islink(os.path.join(self.scratch, "links", name)))
        self.assertTrue(os.path.isfile(target) and not os.path.islink(target))
        for directory in (None, os.path.join(self.scratch, "links"), os.path.join(self.scratch, "store")):
            self.assertEqual(self.hidden_files(directory), [])

    def test_image_workbook(self):
        target = self.link_chain(IMAGE_WORKBOOK, "shared.xlsx")
        for arch in ("amd64", "arm64"):
            images.build_image(os.path.join(self.scratch, arch + ".iso"), arch=arch, packages=[("p-" + arch, "1")])
        for runs, arch in ((1, "amd64"), (2, "arm64")):
            proc = self.spawn([self.imgdelta, arch + ".iso", "xlsx"], env=self.env())
            self.assertEqual(proc.returncode, 0, proc.stdout)
            self.assertStillLinked(IMAGE_WORKBOOK, target)
            self.assertEqual(openpyxl.load_workbook(target)[FULL_LIST_SHEET]["A2"].value, arch)
        # An unreadable target is kept as its backup, beside it; the link stays.
        with open(target, "wb") as f:
            f.write(b"not a workbook")
        proc = self.spawn([self.imgdelta, "amd64.iso", "xlsx"], env=self.env())
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertIn("kept as %s.bak" % os.path.join("links", "..", "store", "shared.xlsx"), proc.stdout)
        with open(target + ".bak", "rb") as f:
            self.assertEqual(f.read(), b"not a workbook")
        self.assertStillLinked(IMAGE_WORKBOOK, target)
        self.assertEqual(openpyxl.load_workbook(target)[FULL_LIST_SHEET]["A2"].value, "amd64")

    def test_check_workbook(self):
        target = self.link_chain(CHECK_WORKBOOK, "check.xlsx")
        self.write("report/api/foo.txt", "foo 1.0-1 --> 1.1-1\n[Add_fun] : foo_new\n")
        os.makedirs(os.path.join(self.scratch, "report", "abi"))
        proc = self.spawn([self.surfscan, "-xlsx", "https://reports.example.org/"], env=self.env())
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertStillLinked(CHECK_WORKBOOK, target)
        self.assertEqual(openpyxl.load_workbook(target)[API_SHEET]["A3"].value, "foo")

    def test_inventory_reports(self):
        # Names that are not package names reach no tool: no world needed.
        self.write("list", "NOT_A_NAME\n")
        for output in ("yaml", "json", "xlsx"):
            with self.subTest(output=output):
                name = "report." + output
                target = self.link_chain(name, "inventory." + output)
                proc = self.spawn([self.pkgledger, "-filename", "list", "-output", output], env=self.env())
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertStillLinked(name, target)
                if output == "xlsx":
                    self.assertEqual(openpyxl.load_workbook(target)["Sheet1"]["C1"].value, "[]")
                else:
                    with open(target) as f:
                        self.assertEqual(len(yaml.safe_load(f)), 1)


class InterruptionTest(SafetyTestCase):
    """SIGTERM to the program, or SIGINT to its process group as a terminal's
    Ctrl-C sends it: every process the run started is gone once it has ended,
    nothing is written afterwards, and no temporary or lock file remains."""

    def test_surfscan_during_a_fetch(self):
        # The stand-in fetch starts a writer, as apt source starts dpkg-source.
        env = self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="group")
        for label, signum, to_group in self.SIGNALS:
            with self.subTest(signal=label):
                workdir = os.path.join(self.scratch, label)
                os.mkdir(workdir)
                os.path.exists(self.tool_log) and os.remove(self.tool_log)
                proc = self.start([self.surfscan, "-pkgname", "foo", "-oldversion", "1.0-1", "-newversion", "1.1-1"],
                                  env, cwd=workdir, start_new_session=True, preexec_fn=default_interrupt_actions)
                _, pids = self.interrupt_when_ready(proc, 2, signum, to_group, "the fetch never started")
                self.assertEqual(proc.returncode, -signum)
                self.assertEqual([pid for pid in pids if running(pid)], [])
                unpacking = os.path.join(workdir, "sources", "old", "unpacking")
                size = os.path.getsize(unpacking)
                time.sleep(0.2)
                self.assertEqual(os.path.getsize(unpacking), size)
                self.assertEqual(self.hidden_files(workdir), [])

    def test_saves(self):
        # strace delivers the signal as the finished temporary file is synced,
        # the last step before it is renamed into place.
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        images.build_image(os.path.join(self.scratch, "a.iso"), packages=[("p%d" % i, "1") for i in range(3000)])
        self.write("list", "NOT_A_NAME\n")
        self.write("report/api/foo.txt", "foo 1.0-1 --> 1.1-1\n[Add_fun] : foo_new\n")
        os.makedirs(os.path.join(self.scratch, "report", "abi"))
        runs = ((IMAGE_WORKBOOK, [self.imgdelta, "a.iso", "xlsx"]),
                (CHECK_WORKBOOK, [self.surfscan, "-xlsx", "https://reports.example.org/"]),
                ("report.xlsx", [self.pkgledger, "-filename", "list", "-output", "xlsx"]),
                ("report.yaml", [self.pkgledger, "-filename", "list"]))
        for name, argv in runs:
            with self.subTest(file=name):
                proc = self.spawn(argv, env=self.env())
                self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
                earlier = self.read_bytes(name)
                proc = self.spawn([strace, "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:signal=SIGTERM"]
                                  + argv, env=self.env())
                self.assertNotEqual(proc.returncode, 0, proc.stdout)
                self.assertEqual(self.read_bytes(name), earlier)
                self.assertEqual(self.hidden_files(), [])


class FailureReasonTest(SafetyTestCase):
    """A failure line of the Parts stays as it is and is followed by one
    logger line on standard error that names the package and says why: the
    tool's own first error line, or the reason a name was refused."""

    def reason(self, proc, text):
        self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape(text) + "$")

    def test_surfscan_fetches(self):
        label = " 1.0-1 --> 1.1-1"
        cases = [
            ("missing tool", "libfoo", dict(SURFSCAN_APT_TOOL="/nonexistent/apt"),
             "/nonexistent/apt source libfoo=1.0-1: No such file or directory"),
            ("unknown package", "nosuch", {},
             "apt source nosuch=1.0-1: exit status 100: E: Can not find version '1.0-1' of package 'nosuch'"),
            ("refused name", "No_Such", {}, "invalid package name or version: No_Such=1.0-1"),
        ]
        env = self.world_env()
        for case, name, variables, reason in cases:
            with self.subTest(case=case):
                proc = self.spawn([self.surfscan, "-pkgname", name, "-oldversion", "1.0-1", "-newversion", "1.1-1"],
                                  env=dict(env, **variables))
                self.assertEqual(proc.returncode, 1, proc.stdout + proc.stderr)
                self.assertIn("[Warning]  DownloadSource Fail: %s%s\n" % (name, label), proc.stdout)
                self.reason(proc, reason)
        proc = self.spawn([self.surfscan, "-mode", "abi", "-pkgname", "nosuch", "-oldversion", "1.0-1",
                           "-newversion", "1.1-1"], env=env)
        self.assertIn("[Warning]  ABI DownloadDeb Fail: nosuch%s\n" % label, proc.stdout)
        self.reason(proc, "apt download nosuch=1.0-1: exit status 100: E: Unable to locate package nosuch")

    def test_surfscan_mirror_without_the_files(self):
        env = self.broken_world_env("libfoo")
        proc = self.spawn([self.surfscan, "-pkgname", "libfoo", "-oldversion", "1.0-1", "-newversion", "1.1-1"],
                          env=env)
        self.assertIn("[Warning]  DownloadSource Fail: libfoo 1.0-1 --> 1.1-1\n", proc.stdout)
        self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape("apt source libfoo=1.0-1: exit status 100: "
                                                                       "E: Failed to fetch file:") + ".*libfoo_1.0")

    def test_pkgledger_lookups(self):
        self.write("list", "nosuch\n")
        proc = self.spawn([self.pkgledger, "-filename", "list", "-output", "json"], env=self.world_env())
        self.assertEqual(proc.returncode, 0, proc.stderr)
        # An answer without a Package field is a failed lookup of that name:
        # no licence lookup of an empty name follows.
        lines = [re.sub("^" + LOG_PREFIX, "", line) for line in proc.stderr.splitlines()]
        self.assertEqual(lines, ["[ERROR] in aptShow [pkgname=nosuch] no Package field in the answer",
                                 "[ERROR] getSourceInfo [pkgname=nosuch] no Package field in the answer: "
                                 "W: Unable to locate package nosuch",
                                 "Summary: 1 packages, 1 failed source look-ups, 0 failed licence fetches"])
        # No package tool at all.
        empty = os.path.join(self.scratch, "empty-bin")
        os.mkdir(empty)
        proc = self.spawn([self.pkgledger, "-filename", "list", "-output", "json"],
                          env=dict(self.world_env(), PATH=empty))
        lines = [re.sub("^" + LOG_PREFIX, "", line) for line in proc.stderr.splitlines()]
        self.assertEqual(lines, ["[ERROR] in aptShow [pkgname=nosuch] No such file or directory",
                                 "[ERROR] getSourceInfo [pkgname=nosuch] No such file or directory",
                                 "Summary: 1 packages, 1 failed source look-ups, 0 failed licence fetches"])

    def test_pkgledger_mirror_without_the_files(self):
        self.write("list", "baz\n")
        proc = self.spawn([self.pkgledger, "-filename", "list", "-output", "json"], env=self.broken_world_env("baz"))
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.reason(proc, "[ERROR] in getLicenses [pkgname=baz, pkgversion=3.2] exit status 100")
        self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape(
            "[ERROR] getLicenses [pkgname=baz, pkgversion=3.2] E: Failed to fetch file:") + ".*baz_3.2")


class ReportFileTest(SafetyTestCase):
    """Report files and workbook links that the file system or the workbook
    cannot take are said so; nothing is dropped in silence."""

    def test_hyperlinks_a_workbook_cannot_hold(self):
        report = os.path.join(self.scratch, "report").encode()
        os.makedirs(os.path.join(report, b"api"))
        os.makedirs(os.path.join(report, b"abi", b"lib\xff"))
        for path, text in ((b"api/bad\xff.txt", "bad 1.0 --> 1.1\n[Add_fun] : f\n"),
                           (b"api/good.txt", "good 1.0 --> 1.1\n[Del_fun] : g\n"),
                           (b"abi/lib\xff/Added.txt", "/usr/lib/libx.so.1\n")):
            with open(os.path.join(report, path), "w") as f:
                f.write(text)
        proc = self.runBytes([self.surfscan, "-xlsx", "https://reports.example.org"], env=self.env())
        self.assertEqual(proc.returncode, 0, proc.stdout)
        warnings = [line for line in proc.stdout.decode().splitlines() if line.startswith("[Warning]")]
        self.assertEqual(warnings, [
            "[Warning]  Link dropped in C3, D3 of %s (text kept): "
            '"https://reports.example.org/api/bad\\xff.txt" is not valid UTF-8 text' % API_SHEET,
            "[Warning]  Link dropped in C3 of %s (text kept): "
            '"https://reports.example.org/abi/lib\\xff/Added.txt" is not valid UTF-8 text' % ABI_SHEET])
        workbook = openpyxl.load_workbook(os.path.join(self.scratch, CHECK_WORKBOOK))
        api, abi = workbook[API_SHEET], workbook[ABI_SHEET]
        self.assertEqual(api["C3"].value, "新增接口:1;修改接口:0;删除接口:0")
        self.assertIsNone(api["C3"].hyperlink)
        self.assertEqual(api["C4"].hyperlink.target, "https://reports.example.org/api/good.txt")
        self.assertEqual(abi["C3"].value, "新增:1个")
        self.assertIsNone(abi["C3"].hyperlink)
        # A report location that is not UTF-8 drops every link, each said once.
        proc = subprocess.run([self.surfscan.encode(), b"-xlsx", b"https://reports.example.org/\xfe"],
                              cwd=self.scratch, env=self.env(), stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual(proc.returncode, 0, proc.stdout)
        self.assertEqual(proc.stdout.decode().count("[Warning]  Link dropped in "), 3)

    def test_report_line_lost_at_close(self):
        # strace makes the close of the report file fail, as NFS or a full quota can.
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is not installed")
        report = self.write("report/sourceFail.txt", "")
        proc = self.spawn([strace, "-o", "/dev/null", "-P", report, "-e", "trace=close", "-e", "inject=close:error=EIO",
                           self.surfscan, "-pkgname", "No_Such", "-oldversion", "1", "-newversion", "2"],
                          env=self.env())
        self.assertEqual(proc.returncode, 1, proc.stdout)
        self.assertIn("[Warning]  Write SourceDownload Fail: No_Such 1 --> 2\n to report/sourceFail.txt Fail.\n",
                      proc.stdout)
