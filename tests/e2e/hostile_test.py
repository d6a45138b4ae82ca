"""Hostile inputs: packages that try to steer the tools that read them or to
reach the host, and files named by the user that are no list at all. Nothing
may hang, crash, read outside its tree, or let one bad package end a run."""

import glob
import json
import os
import stat
import subprocess
import time

import yaml

from faults_test import PACKAGE_TOOL, running_tag_files, write_source_tree
from support import ScratchTestCase
from surfscan_api_test import parseApiReport

LOG_LINE = r"(?m)^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d "
# A program that would block on its input must fail this test, not hang it.
TIME_LIMIT = 120


class HostileCase(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.pkgledger = os.environ["KIT_PKGLEDGER"]

    def call(self, argv, env=None, status=0):
        proc = subprocess.run([str(a) for a in argv], cwd=self.scratch, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, encoding="utf-8", errors="replace", timeout=TIME_LIMIT)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc

    def write(self, name, text):
        with open(self.path(name), "w", newline="") as f:
            f.write(text)
        return self.path(name)

    def fault_tool_env(self, trees):
        """Returns an environment whose package tool fetches sources by copying trees/NAME-UPSTREAM."""
        env = {k: v for k, v in os.environ.items() if not k.startswith(("SURFSCAN_", "FAULT_TOOL_"))}
        env.update(SURFSCAN_APT_TOOL=PACKAGE_TOOL, FAULT_TOOL_MODE="source", FAULT_TOOL_TREES=trees,
                   FAULT_TOOL_LOG=self.path("tool.log"))
        return env


class HostilePackageTest(HostileCase):
    """The world's package "hostile" ships .ctags.d/hide.ctags (--exclude=x.h),
    a FIFO named COPYING, COPYRIGHT linked to /dev/zero and doc/copyright
    linked to a host file holding "License: Host-Secret"."""

    def setUp(self):
        super().setUp()
        self.env = self.apt_env().env

    def test_no_option_file_of_the_tree_or_the_user_steers_the_tag_generator(self):
        home = self.path("home")
        os.makedirs(os.path.join(home, ".ctags.d"))
        with open(os.path.join(home, ".ctags.d", "user.ctags"), "w") as f:
            f.write("--exclude=y.h\n")
        env = dict(self.env, HOME=home)
        proc = self.call([self.surfscan, "-pkgname", "hostile", "-oldversion", "1.0", "-newversion", "1.1"], env=env)
        self.assertEqual(proc.stdout, "[Ok]  Have change: hostile 1.0 --> 1.1\n")
        # No development package: every header counts as exported.
        self.assertEqual(parseApiReport(self.read("report", "api", "hostile.txt")), [("hostile 1.0 --> 1.1", {
            "include/x.h": ["[Add_export_fun] : int hostile_added(void)"],
            "include/y.h": ["[Del_export_fun] : int hostile_y_old(void)",
                            "[Add_export_fun] : int hostile_y_new(void)"],
        })])

    def test_licences_come_only_from_regular_files_inside_the_tree(self):
        self.write("list", "hostile\n")
        proc = self.call([self.pkgledger, "-filename", "list"], env=self.env)
        [record] = yaml.safe_load(self.read("report.yaml"))
        self.assertEqual(record["Licenses"], ["Hostile-Own"])
        for name in ("COPYING", "COPYRIGHT", "doc/copyright"):
            self.assertRegex(proc.stderr, LOG_LINE + r"\[WARNING\] in getLicenses \[pkgname=hostile, "
                             r"pkgversion=[^]]*\] skipped .*hostile-[^/]*/%s" % name)
        self.assertNotIn("Host-Secret", proc.stderr)
        self.assertEqual(glob.glob(self.path("getLicenses_*")), [])


class ChangeListTest(HostileCase):
    def test_crlf_lines_and_arch_qualified_names_in_both_modes(self):
        env = self.apt_env().env
        with open(os.path.join(self.world_dir, "world.json")) as f:
            arch = json.load(f)["architecture"]
        self.write("changes", "Upgrade libfoo1:%s 1.0-1 -> 1.1-1\r\nUpgrade libbar2 1:2.0 -> 1:2.1\r\n" % arch)
        proc = self.call([self.surfscan, "-filename", "changes"], env=env)
        self.assertEqual(sorted(line[4:] for line in proc.stdout.splitlines()),
                         ["[Ok]  Have change: bar 1:2.0 --> 1:2.1", "[Ok]  Have change: libfoo 1.0-1 --> 1.1-1"])
        proc = self.call([self.surfscan, "-mode", "abi", "-filename", "changes"], env=env)
        self.assertEqual(proc.stdout.splitlines(),
                         ["[Warning]  ABI Incompatible: libfoo1:%s 1.0-1 --> 1.1-1 (1 libraries)" % arch,
                          "[Warning]  ABI Incompatible: libbar2 1:2.0 --> 1:2.1 (1 libraries)"])
        # The qualified name names the check, its trees and its reports.
        self.assertIn("libfoo.so.1.0.0", self.read("report", "abi", "libfoo1:" + arch, "Changed.txt"))
        self.assertTrue(os.path.isfile(self.path("report", "abi", "libbar2", "Changed.txt")))

    def test_a_tree_without_debian_fails_its_package_and_the_list_goes_on(self):
        trees = self.path("trees")
        for name in ("alpha", "middle", "zeta"):
            for version in ("1.0", "1.1"):
                write_source_tree(trees, name, version, 1024)
        for version in ("1.0", "1.1"):
            os.rmdir(os.path.join(trees, "middle-" + version, "debian"))
        self.write("changes", "".join("Upgrade %s 1.0-1 -> 1.1-1\n" % name for name in ("zeta", "middle", "alpha")))
        proc = self.call([self.surfscan, "-filename", "changes", "-xlsx", "https://reports.example.org/"],
                         env=self.fault_tool_env(trees), status=1)
        self.assertEqual(sorted(line[4:] for line in proc.stdout.splitlines()),
                         ["[Ok]  There is no change: alpha 1.0-1 --> 1.1-1",
                          "[Ok]  There is no change: zeta 1.0-1 --> 1.1-1",
                          "[Warning]  CreateJson Fail: middle 1.0-1 --> 1.1-1"])
        self.assertEqual(self.read("report", "sourceJsonFail.txt"), "CreateJson Fail: middle 1.0-1 --> 1.1-1\n")
        self.assertRegex(proc.stderr, LOG_LINE + "open debian/api.json: no such file or directory\n")
        self.assertTrue(os.path.isfile(self.path("api检查报告.xlsx")))

    def test_a_stale_partial_tree_is_unpacked_again(self):
        env = self.apt_env().env
        argv = [self.surfscan, "-pkgname", "libfoo", "-oldversion", "1.0-1", "-newversion", "1.1-1"]
        self.call(argv, env=env)
        # What an unpack cut short leaves: some files missing, one cut in half.
        os.remove(self.path("sources", "old", "libfoo-1.0", "include", "foo", "types.h"))
        os.remove(self.path("sources", "new", "libfoo-1.1", "src", "internal.h"))
        header = self.path("sources", "new", "libfoo-1.1", "include", "foo", "foo.h")
        with open(header, "r+") as f:
            f.truncate(os.path.getsize(header) // 2)
        self.call(argv, env=env)
        [first, second] = parseApiReport(self.read("report", "api", "libfoo.txt"))
        self.assertEqual(second, first)


class PrivateTagFileTest(HostileCase):
    def test_the_tag_file_lives_in_a_private_directory_of_the_run(self):
        trees = self.path("trees")
        for version in ("1.0", "1.1"):
            write_source_tree(trees, "big", version, 2 * 1024 * 1024)
        proc = subprocess.Popen([self.surfscan, "-pkgname", "big", "-oldversion", "1.0-1", "-newversion", "1.1-1"],
                                cwd=self.scratch, env=self.fault_tool_env(trees), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = {}
        try:
            deadline = time.monotonic() + TIME_LIMIT
            while proc.poll() is None and time.monotonic() < deadline:
                for tag_file in running_tag_files(proc.pid):
                    directory = os.path.dirname(tag_file)
                    try:
                        seen[directory] = os.lstat(directory)
                    except FileNotFoundError:
                        pass
                time.sleep(0.005)
        finally:
            proc.kill()
            proc.wait()
        self.assertTrue(seen, "no tag generator run was seen")
        for directory, status in seen.items():
            self.assertNotEqual(directory, "/tmp")
            self.assertTrue(stat.S_ISDIR(status.st_mode), directory)
            self.assertEqual(stat.S_IMODE(status.st_mode), 0o700, directory)
            self.assertEqual(status.st_uid, os.getuid(), directory)
            self.assertFalse(os.path.exists(directory), "left behind: " + directory)


class UserNamedFileTest(HostileCase):
    """A list file or change list that is a device or a FIFO is refused at
    once, with an error naming it and a non-zero exit."""

    def test_devices_and_fifos_are_no_lists(self):
        os.mkfifo(self.path("fifo"))
        for path in ("/dev/zero", "fifo"):
            with self.subTest(path=path):
                proc = self.call([self.pkgledger, "-filename", path], status=1)
                self.assertEqual(proc.stdout, "%s: not a regular file\n" % path)
                proc = self.call([self.surfscan, "-filename", path], status=1)
                self.assertEqual(proc.stdout, "[Error]  %s read fail.\n程序退出.\n" % path)
                self.assertRegex(proc.stderr, LOG_LINE + "%s: not a regular file\n" % path)
                proc = self.call([self.surfscan, "-mode", "abi", "-filename", path], status=1)
                self.assertEqual(proc.stdout, "%s  read Error.\n" % path)
                self.assertRegex(proc.stderr, LOG_LINE + "%s: not a regular file\n" % path)
        self.assertFalse(os.path.exists(self.path("report.yaml")))
