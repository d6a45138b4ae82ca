"""surfscan's change lists of renamed packages and of two releases: rename
lines in both modes, and -changelist-from/-changelist-to over the test
world's "old" and "new" suites, with the real apt, dpkg-deb and abidiff."""

import os
import unittest

import openpyxl

from support import ScratchTestCase
from surfscan_xlsx_test import ABI_SHEET, WORKBOOK, sheetRows
from world.apt import AptEnvironment


# Every package of the old release that the new one holds at another version,
# and quux's renamed runtime library; baz is the same in both, hostile-doc
# is gone without a successor.
RELEASE_LIST = [
    "Upgrade bar-plugins 1:2.0 -> 1:2.1",
    "Upgrade bar-utils 1:2.0 -> 1:2.1",
    "Upgrade foo-common 1.0-1 -> 1.1-1",
    "Upgrade libbar-dev 1:2.0 -> 1:2.1",
    "Upgrade libbar2 1:2.0+b1 -> 1:2.1",
    "Upgrade libfoo-dev 1.0-1 -> 1.1-1",
    "Upgrade libfoo-doc 1.0-1 -> 1.1-1",
    "Upgrade libfoo1 1.0-1 -> 1.1-1",
    "Upgrade libquux-dev 1.0 -> 2.0",
    "Upgrade libquux1 1.0 -> libquux1t64 2.0",
]
LIBRARIES = {"bar-plugins", "libbar-dev", "libbar2", "libfoo-dev", "libfoo1", "libquux-dev", "libquux1"}


class ReleaseChangeListTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        if not self.world_dir:
            self.skipTest("KIT_WORLD_DIR is not set")
        self.old = AptEnvironment(self.world_dir, self.scratch, suite="old", name="apt-old").config_path
        self.new = AptEnvironment(self.world_dir, self.scratch, suite="new", name="apt-new").config_path
        os.makedirs(self.path("work"))

    def listBetween(self, *extra, status=0):
        proc = self.run([self.surfscan, "-changelist-from", self.old, "-changelist-to", self.new] + list(extra),
                        cwd=self.path("work"))
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc

    def test_two_releases_give_sorted_upgrade_and_rename_lines(self):
        first = self.listBetween()
        self.assertEqual(first.stdout, "\n".join(RELEASE_LIST) + "\n")
        self.assertEqual(first.stderr, "")
        self.assertEqual(self.listBetween().stdout, first.stdout)
        self.assertEqual(self.listBetween("-select", "libs").stdout,
                         "".join(line + "\n" for line in RELEASE_LIST if line.split()[1] in LIBRARIES))
        # Nothing is written where it runs: no workspace, no lock.
        self.assertEqual(os.listdir(self.path("work")), [])
        # The other way round, the rename is a package the old release lacks.
        proc = self.run([self.surfscan, "-changelist-from", self.new, "-changelist-to", self.old])
        self.assertIn("Upgrade libquux-dev 2.0 -> 1.0\n", proc.stdout)
        self.assertNotIn("libquux1", proc.stdout)

    def test_misuse_and_unreadable_configurations(self):
        missing = self.path("no-such.conf")
        broken = self.path("broken.conf")
        with open(broken, "w") as f:
            f.write('Dir::State "unterminated;\n')
        # The old configuration with lists never fetched: every package would look removed.
        unfetched = self.path("unfetched.conf")
        os.makedirs(self.path("no-lists", "partial"))
        with open(self.old) as f, open(unfetched, "w") as out:
            out.write(f.read() + 'Dir::State::lists "%s";\n' % self.path("no-lists"))
        cases = [
            (["-changelist-from", self.old], 2, "-changelist-from and -changelist-to go together\nUsage : \n"),
            (["-changelist-to", self.new, "-select", "libs"], 2, "-changelist-from and -changelist-to go together\n"),
            (["-select", "libs"], 2, "-changelist-from and -changelist-to go together\n"),
            (["-changelist-from", self.old, "-changelist-to", self.new, "-select", "lib"], 2,
             'invalid value "lib" for flag -select: only libs\n'),
            (["-changelist-from", missing, "-changelist-to", self.new], 1, "apt configuration %s: " % missing),
            (["-changelist-from", self.old, "-changelist-to", self.path()], 1,
             "apt configuration %s: " % self.path()),
            (["-changelist-from", self.old, "-changelist-to", broken], 1, "apt configuration %s: E: " % broken),
            (["-changelist-from", unfetched, "-changelist-to", self.new], 1,
             "apt configuration %s: its package indexes hold no package" % unfetched),
        ]
        for args, status, stderr in cases:
            with self.subTest(args=args):
                proc = self.run([self.surfscan] + args, cwd=self.path("work"))
                self.assertEqual(proc.returncode, status, proc.stderr)
                self.assertEqual(proc.stdout, "")
                self.assertTrue(proc.stderr.startswith(stderr), proc.stderr)
        self.assertEqual(os.listdir(self.path("work")), [])


class RenameLineTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env
        # The rename line is tab-separated; the malformed lines are ignored in both modes.
        with open(self.path("changes.txt"), "w") as f:
            f.write("Upgrade\tlibquux1 1.0\t->\tlibquux1t64 2.0\n"
                    "Upgrade libquux1 1.0 libquux1t64 -> 2.0\n"
                    "Upgrade libquux1 1.0 -> libquux1t64 2.0 -\n"
                    "Upgrade  libquux-dev\t1.0  ->  2.0\r\n")

    def surf(self, *args, status=0):
        proc = self.run([self.surfscan] + list(args), env=self.env)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc.stdout

    def test_abi_mode_fetches_each_side_under_its_name_and_files_the_new_one(self):
        out = self.surf("-mode", "abi", "-filename", "changes.txt", "-xlsx", "http://h/r")
        self.assertEqual(out, "1/2 [Ok]  ABI Check Success: libquux1 1.0 --> libquux1t64 2.0\n"
                              "2/2 [Ok]  ABI Check Success: libquux-dev 1.0 --> 2.0\n"
                              "[Ok]  Workbook: %s\n" % os.path.realpath(self.path(WORKBOOK)))
        self.assertEqual(sorted(os.listdir(self.path("report", "abi"))), ["libquux-dev", "libquux1t64"])
        changed = self.read("report", "abi", "libquux1t64", "Changed.txt")
        self.assertIn("sources/old/libquux1_1.0/", changed)
        self.assertIn("sources/new/libquux1t64_2.0/", changed)
        self.assertIn("quux_close", changed)
        rows = sheetRows(openpyxl.load_workbook(self.path(WORKBOOK))[ABI_SHEET])
        self.assertIn("libquux1t64", [row["A"][0] for row in rows.values()])

    def test_api_mode_checks_the_source_of_both_names_once(self):
        out = self.surf("-filename", "changes.txt")
        self.assertEqual(out, "1/1 [Ok]  Have change: quux 1.0 --> 2.0\n")
        self.assertEqual(self.read("report", "sourceList.txt"), "quux 1.0 2.0\n")
        self.assertIn("[Add_export_fun] : int quux_close(int handle)", self.read("report", "api", "quux.txt"))


if __name__ == "__main__":
    unittest.main()
