"""Runs that end hard: a -jobs parent killed with SIGKILL, a pkgledger whose
worker threads are interrupted, a disk that fills up. Nothing of the run may
outlive it, nothing it made may be left behind, and a full disk is never a
clean run. The real binaries, with the tool stand-in of fault_tools where a
run must wait at a known point; the tests wait for states, never for a time."""

import glob
import os
import re
import subprocess
import time

from faults_test import DEADLINE, PACKAGE_TOOL, default_interrupt_actions, kill_group
from run_safety_test import LOG_PREFIX, SafetyTestCase, running

CHECK_WORKBOOK = "api检查报告.xlsx"


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


def ready_pids(lines):
    """Returns the process ids of the stand-in's "ready PID WRITER" lines."""
    return [int(p) for line in lines if line.startswith("ready ") for p in line.split()[1:]]


def tree(root):
    """Returns {relative path: content or None for a directory} of a tree."""
    found = {}
    for directory, subdirectories, files in os.walk(root):
        for name in subdirectories:
            found[os.path.relpath(os.path.join(directory, name), root)] = None
        for name in files:
            with open(os.path.join(directory, name), "rb") as f:
                found[os.path.relpath(os.path.join(directory, name), root)] = f.read()
    return found


class HardStopCase(SafetyTestCase):
    def wait_until(self, condition, message):
        deadline = time.monotonic() + DEADLINE
        while not condition():
            self.assertLess(time.monotonic(), deadline, message)
            time.sleep(0.01)

    def reap_later(self, pids):
        """Kills whatever of pids still runs when the test ends, passed or not."""
        def kill():
            for pid in pids:
                if running(pid):
                    os.kill(pid, 9)
        self.addCleanup(kill)


class KilledParentTest(HardStopCase):
    """kill -9 of a surfscan -jobs 2 parent while both checks fetch: the checks
    and their tools end with it, the lock is free at once, and the next run
    removes the scratch workspaces once the last check has gone."""

    def test_checks_and_their_tools_end_and_the_next_run_cleans_up(self):
        workdir = self.path("workspace")
        os.mkdir(workdir)
        with open(os.path.join(workdir, "changes.txt"), "w") as f:
            f.write("Upgrade foo 1.0-1 -> 1.1-1\nUpgrade bar 1.0 -> 1.1\nUpgrade baz 1.0 -> 1.1\n")
        argv = [self.surfscan, "-mode", "abi", "-filename", "changes.txt", "-jobs", "2"]
        proc = self.start(argv, self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="group"), cwd=workdir,
                          start_new_session=True)
        self.addCleanup(kill_group, proc)
        self.wait_until(lambda: len(ready_pids(self.tool_calls())) == 4 or proc.poll() is not None,
                        "two fetches never ran at once")
        tools = ready_pids(self.tool_calls())
        jobs = children(proc.pid)
        self.reap_later(tools + jobs)
        self.assertEqual(len(tools), 4, proc.stderr.read() if proc.poll() is not None else "")
        self.assertEqual(len(jobs), 2)
        proc.kill()
        proc.communicate()

        # At once: no orphan keeps the workspace locked. The stand-in now fails
        # every fetch, so this run's checks fail quickly.
        again = self.spawn(argv, env=self.env(SURFSCAN_APT_TOOL=PACKAGE_TOOL), cwd=workdir)
        self.assertNotIn("held by another process", again.stdout)
        self.assertIn("[Warning]  ABI DownloadDeb Fail: foo 1.0-1 --> 1.1-1\n", again.stdout)
        self.assertEqual(again.returncode, 1, again.stdout + again.stderr)
        self.wait_until(lambda: not any(running(pid) for pid in tools + jobs), "a check or its tool outlived the run")
        self.assertEqual(self.hidden_files(workdir), [])


class WorkerInterruptionTest(HardStopCase):
    """pkgledger -jobs 4 over a list whose fetches never end, interrupted once
    1 to 4 of them have begun, the others between lookups and fetches: every
    tool is gone once the run has ended, and no working directory is left."""

    def test_ten_interruptions_leave_nothing(self):
        names = ["pkg%02d" % i for i in range(12)]
        env = self.env(PATH=self.tool_on_path("apt-cache", "apt"), FAULT_TOOL_MODE="fetch")
        for run in range(10):
            fetching = 1 + run % 4
            label, signum, to_group = self.SIGNALS[run % 2]
            with self.subTest(run=run, fetching=fetching, signal=label):
                workdir = self.path("run%d" % run)
                os.mkdir(workdir)
                with open(os.path.join(workdir, "list"), "w") as f:
                    f.write("\n".join(names) + "\n")
                os.path.exists(self.tool_log) and os.remove(self.tool_log)
                proc = self.start([self.pkgledger, "-filename", "list", "-jobs", "4"], env, cwd=workdir,
                                  start_new_session=True, preexec_fn=default_interrupt_actions)
                self.addCleanup(kill_group, proc)
                self.wait_until(lambda: len(ready_pids(self.tool_calls())) >= 2 * fetching or proc.poll() is not None,
                                "the fetches never began")
                (os.killpg if to_group else os.kill)(proc.pid, signum)
                proc.communicate(timeout=DEADLINE)
                started = ready_pids(self.tool_calls())
                self.reap_later(started)
                self.assertGreaterEqual(len(started), 2 * fetching)
                self.assertEqual(proc.returncode, -signum)
                self.assertEqual([pid for pid in started if running(pid)], [])
                self.assertEqual(glob.glob(os.path.join(workdir, "getLicenses_*")), [])
                self.assertEqual(sorted(os.listdir(workdir)), ["list"])


class FullDiskTest(HardStopCase):
    """A small tmpfs as the working directory, filled until 64 KiB are free:
    the test world's libfoo source (about 80 KiB unpacked) no longer fits."""

    FREE = 64 * 1024

    def small_disk(self):
        """Mounts a 1 MiB tmpfs in the scratch directory and returns its path."""
        if os.geteuid() != 0:
            self.skipTest("mounting a small file system needs root")
        disk = self.path("disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m,mode=0755", "tmpfs", disk],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here: " + mounted.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", "-l", disk], check=False)
        return disk

    def fill(self, disk):
        """Fills the disk until FREE bytes are left."""
        status = os.statvfs(disk)
        with open(os.path.join(disk, "filler"), "wb") as f:
            f.write(b"\0" * (status.f_bavail * status.f_frsize - self.FREE))
        status = os.statvfs(disk)
        self.assertEqual(status.f_bavail * status.f_frsize, self.FREE)

    def test_pkgledger_stops_and_keeps_the_earlier_report(self):
        disk = self.small_disk()
        env = self.world_env()
        with open(os.path.join(disk, "list"), "w") as f:
            f.write("libfoo\n")
        first = self.spawn([self.pkgledger, "-filename", "list"], env=env, cwd=disk)
        self.assertEqual(first.returncode, 0, first.stderr)
        with open(os.path.join(disk, "report.yaml"), "rb") as f:
            earlier = f.read()
        self.assertIn(b"GPL-2+ with OpenSSL exception", earlier)
        # baz fits (with -jobs 1 it is fetched before libfoo), libfoo does not.
        with open(os.path.join(disk, "list"), "w") as f:
            f.write("baz\nlibfoo\nbar\n")
        self.fill(disk)
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                proc = self.spawn([self.pkgledger, "-filename", "list", "-jobs", jobs], env=env, cwd=disk)
                self.assertEqual(proc.returncode, 1, proc.stderr)
                package = "libfoo, pkgversion=1.1-1" if jobs == "1" else r"\w+, pkgversion=[\w.:-]+"
                self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + r"\[ERROR\] in getLicenses \[pkgname=" + package
                                 + r"\] No space left on device$")
                self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + r"\[ERROR\] getLicenses \[pkgname=" + package
                                 + r"\] .*No space left on device$")
                self.assertRegex(proc.stderr, LOG_PREFIX + re.escape(
                    "[ERROR] stopped, report.yaml left as it was: No space left on device") + "\n$")
                with open(os.path.join(disk, "report.yaml"), "rb") as f:
                    self.assertEqual(f.read(), earlier)
                self.assertEqual(sorted(os.listdir(disk)), ["filler", "list", "report.yaml"])

    def test_surfscan_stops_and_keeps_the_earlier_reports_and_workbook(self):
        disk = self.small_disk()
        env = self.world_env()
        for sub in ("api", "abi"):
            os.makedirs(os.path.join(disk, "report", sub))
        first = self.spawn([self.surfscan, "-xlsx", "https://reports.example.org/"], env=env, cwd=disk)
        self.assertEqual(first.returncode, 0, first.stdout)
        with open(os.path.join(disk, CHECK_WORKBOOK), "rb") as f:
            workbook = f.read()
        reports = tree(os.path.join(disk, "report"))
        self.fill(disk)
        proc = self.spawn([self.surfscan, "-pkgname", "libfoo", "-oldversion", "1.0-1", "-newversion", "1.1-1",
                           "-xlsx", "https://reports.example.org/"], env=env, cwd=disk)
        self.assertEqual(proc.returncode, 1, proc.stdout + proc.stderr)
        self.assertTrue(proc.stdout.endswith("[Error]  DownloadSource Fail: libfoo 1.0-1 --> 1.1-1: "
                                             "No space left on device\n程序退出.\n"), proc.stdout)
        self.assertRegex(proc.stderr, "(?m)^" + LOG_PREFIX + re.escape("apt source libfoo=1.0-1: exit status 100: ")
                         + ".*No space left on device$")
        with open(os.path.join(disk, CHECK_WORKBOOK), "rb") as f:
            self.assertEqual(f.read(), workbook)
        self.assertEqual(tree(os.path.join(disk, "report")), reports)
        self.assertEqual(self.hidden_files(disk), [])
