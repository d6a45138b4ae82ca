"""imgdelta's changelog entries between two images (IMGDELTA_CHANGELOG=true):
.debs from the real apt on the world's repository, from an image's own pool/,
reused from the cache; the diff's Changelog lines and the workbook's sheet."""

import os
import shutil
import subprocess
import unittest

import openpyxl

from imgdelta_support import ImgdeltaTestCase, SUDO_PASSWORD, WORKBOOK
from world.images import build as images

SHEET = "变更日志"
CHANGE = "软件包变动列表"
LIBFOO = "Changelog libfoo 1.0-1 -> 1.1-1 3 3"

OLD = [("libfoo1", "1.0-1"), ("foo-common", "1.0-1"), ("libbar2", "1:2.0+b1"), ("bar-utils", "1:2.0"),
       ("baz", "3.2"), ("nosuch", "1"), ("kept", "1")]
NEW = [("libfoo1", "1.1-1"), ("foo-common", "1.1-1"), ("libbar2", "1:2.1"), ("bar-utils", "1:2.1"),
       ("baz", "3.2+b1"), ("nosuch", "2"), ("kept", "1")]


class Changelogs(ImgdeltaTestCase):

    def setUp(self):
        super().setUp()
        self.apt = self.apt_env()
        self.arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        self.log = os.path.join(self.scratch, "tool.log")
        counting = os.path.join(self.scratch, "counting-tool")
        with open(counting, "w") as f:
            f.write('#!/bin/sh\necho "$1 $#" >> "%s"\nexec apt "$@"\n' % self.log)
        os.chmod(counting, 0o755)
        self.tool_env = dict(self.apt.env, IMGDELTA_APT_TOOL=counting)

    def tool_runs(self):
        """Returns the tool's runs since the last call, as "operation argument-count" lines."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            runs = f.read().split()
        os.remove(self.log)
        return [runs[i] for i in range(0, len(runs), 2)]

    def changelog_lines(self, proc):
        return [line for line in proc.stdout.splitlines() if line.startswith("Changelog ")]

    def test_diff_lines_from_downloads_reused_from_the_cache(self):
        self.image("old.iso", arch=self.arch, packages=OLD)
        self.image("new.iso", arch=self.arch, packages=NEW)
        plain = self.imgdelta("old.iso", "new.iso", env=self.tool_env)
        self.tool_runs()
        for value in ("false", "TRUE", "1"):
            proc = self.imgdelta("old.iso", "new.iso", env=dict(self.tool_env, IMGDELTA_CHANGELOG=value))
            self.assertEqual(proc.stdout, plain.stdout, value)
        self.assertEqual(self.tool_runs(), ["show"] * 6)  # no download without the setting
        self.assertFalse(os.path.exists(os.path.join(self.scratch, ".imgdelta-cache")))

        env = dict(self.tool_env, IMGDELTA_CHANGELOG="true")
        proc = self.imgdelta("old.iso", "new.iso", env=env)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        lines = proc.stdout.splitlines()
        self.assertEqual(lines[:len(plain.stdout.splitlines())], plain.stdout.splitlines())
        changelogs = self.changelog_lines(proc)
        self.assertEqual(changelogs[:4], [
            # A binNMU's old version is no entry of the new changelog; the entries go down to the source's.
            "Changelog bar 1:2.0 -> 1:2.1 1 1",
            "Changelog bar 1:2.0+b1 -> 1:2.1 1 1",
            # A binNMU's own entry, from changelog.Debian.<arch>.gz.
            "Changelog baz 3.2 -> 3.2+b1 1 0",
            LIBFOO,
        ])
        # A package the tool does not know gets a line saying why, never a gap.
        self.assertEqual(len(changelogs), 5)
        self.assertTrue(changelogs[4].startswith("Changelog nosuch 1 -> 2 - - 无 .deb："), changelogs[4])
        self.assertIn("nosuch", changelogs[4])
        # Two show runs per image, then one download for all and one more for
        # those the failing name held back.
        runs = self.tool_runs()
        self.assertEqual(runs.count("download"), 2, runs)
        self.assertLessEqual(len(runs), 8)

        # The same again from the cache: no download, the same lines.
        again = self.imgdelta("old.iso", "new.iso", env=env)
        self.assertEqual(again.stdout, proc.stdout)
        self.assertEqual(self.tool_runs().count("download"), 1)  # only the unknown name is asked again
        cached = sorted(os.listdir(os.path.join(self.scratch, ".imgdelta-cache")))
        self.assertIn("libbar2_1%3a2.1_" + self.arch + ".deb", cached)
        self.assertFalse([name for name in cached if name.startswith(".")])

    def test_a_linked_documentation_directory_is_followed(self):
        # libfoo-dev's /usr/share/doc/libfoo-dev links to libfoo1's, which the new image lacks.
        self.image("old.iso", arch=self.arch, packages=[("libfoo-dev", "1.0-1")])
        self.image("new.iso", arch=self.arch, packages=[("libfoo-dev", "1.1-1")])
        proc = self.imgdelta("old.iso", "new.iso", env=dict(self.tool_env, IMGDELTA_CHANGELOG="true"))
        self.assertEqual(self.changelog_lines(proc), [LIBFOO])
        self.assertEqual(self.tool_runs().count("download"), 2)
        self.assertIn("libfoo1_1.1-1_%s.deb" % self.arch, os.listdir(os.path.join(self.scratch, ".imgdelta-cache")))

    def test_a_changelog_with_nothing_newer_than_the_old_version_says_so(self):
        # As for a package that took another source's history (login, from shadow to
        # util-linux): no entry of a downgrade's changelog is newer than the old version.
        self.image("old.iso", arch=self.arch, packages=[("bar-utils", "1:2.2")])
        self.image("new.iso", arch=self.arch, packages=[("bar-utils", "1:2.1")])
        proc = self.imgdelta("old.iso", "new.iso", env=dict(self.tool_env, IMGDELTA_CHANGELOG="true"))
        self.assertEqual(self.changelog_lines(proc),
                         ["Changelog bar 1:2.2 -> 1:2.1 - - 变更日志中没有比旧版本 1:2.2 新的条目"])

    def test_workbook_sheet_and_remarks(self):
        self.image("old.iso", arch=self.arch, packages=OLD)
        self.image("new.iso", arch=self.arch, packages=NEW)
        env = dict(self.tool_env, IMGDELTA_CHANGELOG="true")
        proc = self.imgdelta("old.iso", "new.iso", "xlsx", env=env)
        self.assertEqual(proc.stdout, "%s %s finish\n重命名软件包 %s finish\n%s %s finish\n"
                         % (CHANGE, self.arch, self.arch, SHEET, self.arch))
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        sheet = book[SHEET]
        rows = [["" if v is None else v for v in row] for row in sheet.iter_rows(values_only=True)]
        self.assertEqual(rows[0][0], SHEET)
        self.assertEqual(rows[1][0], self.arch)
        self.assertEqual(rows[2], ["源码包", "旧版本", "新版本", "条目数", "紧急程度", "CVE", "关闭的缺陷", "变更摘要"])
        libfoo = next(row for row in rows[3:] if row[0] == "libfoo")
        self.assertEqual(libfoo[:7], ["libfoo", "1.0-1", "1.1-1", "3", "high",
                                      "CVE-2023-99999 CVE-2024-10001 CVE-2024-10002", "#1001 #1002 LP: #2001"])
        self.assertTrue(libfoo[7].startswith("libfoo (1.1-1) unstable; urgency=high\n  * New upstream release"))
        self.assertIn("\n\nlibfoo (1.0-2) unstable; urgency=medium\n", libfoo[7])
        self.assertNotIn("Initial release", libfoo[7])
        self.assertTrue(sheet.cell(rows.index(libfoo) + 1, 8).alignment.wrap_text)
        nosuch = next(row for row in rows[3:] if row[0] == "nosuch")
        self.assertEqual(nosuch[3:7], ["", "", "", ""])
        self.assertTrue(nosuch[7].startswith("无 .deb："))
        self.assertIn("A1:H1", [str(r) for r in sheet.merged_cells.ranges])
        # The change rows of those sources carry the number of CVEs in their remarks.
        change = {row[1]: row[5] for row in book[CHANGE].iter_rows(min_row=4, values_only=True)}
        self.assertEqual((change["libfoo1"], change["foo-common"], change["libbar2"], change["baz"]),
                         ("CVE:3个", "CVE:3个", "CVE:1个", None))

        # A run without the setting leaves the sheet as it was and adds no remark.
        before = [list(row) for row in sheet.iter_rows(values_only=True)]
        self.imgdelta("old.iso", "new.iso", "xlsx", env=self.tool_env)
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual([list(row) for row in book[SHEET].iter_rows(values_only=True)], before)
        self.assertIsNone({row[1]: row[5] for row in book[CHANGE].iter_rows(min_row=4, values_only=True)}["libfoo1"])


class PoolAndRenames(ImgdeltaTestCase):

    def root_env_with(self, **variables):
        env = self.root_env(**variables)
        env.pop("APT_CONFIG", None)
        return env

    def test_debs_from_the_images_pool_with_a_rename_as_root(self):
        repo = os.path.join(self.world_dir, "repo", "pool", "main")

        def read(path):
            with open(path, "rb") as f:
                return f.read()

        pool = {"pool/main/libf/libfoo/" + name: read(os.path.join(repo, "libfoo", name))
                for name in os.listdir(os.path.join(repo, "libfoo")) if name.endswith(".deb") and "1.1-1" in name}
        for name in os.listdir(os.path.join(repo, "bar")):
            if name.startswith("libbar2_2.1_"):
                pool["pool/main/b/bar/" + name] = read(os.path.join(repo, "bar", name))
        # A package without a changelog.
        tree = os.path.join(self.scratch, "nolog")
        os.makedirs(os.path.join(tree, "DEBIAN"))
        with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
            f.write("Package: nolog\nVersion: 2\nArchitecture: all\nMaintainer: T <t@example.org>\n"
                    "Description: no changelog\n")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", tree, os.path.join(self.scratch, "nolog.deb")],
                       check=True, capture_output=True)
        pool["pool/main/n/nolog/nolog_2_all.deb"] = read(os.path.join(self.scratch, "nolog.deb"))
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
        old = "\n".join([
            images.status_record("libfoo0", "1.0-2", source="libfoo", arch=arch),
            images.status_record("libbar2", "0.5", source="bar", arch=arch),
            images.status_record("nolog", "1"),
            images.status_record("absent", "1"),
        ])
        new = "\n".join([
            images.status_record("libfoo1", "1.1-1", source="libfoo", arch=arch,
                                 extra=["Replaces: libfoo0", "Provides: libfoo0"]),
            images.status_record("libbar2", "1:2.1", source="bar", arch=arch),
            images.status_record("nolog", "2"),
            images.status_record("absent", "2"),
        ])
        self.image("old.iso", arch=arch, status=old)
        self.image("new.iso", arch=arch, status=new, files=pool)
        proc = self.imgdelta("old.iso", "new.iso", env=self.root_env_with(IMGDELTA_CHANGELOG="true"))
        lines = [line for line in proc.stdout.splitlines() if line.startswith("Changelog ")]
        self.assertEqual(len(lines), 4, proc.stdout)
        self.assertTrue(lines[0].startswith("Changelog absent 1 -> 2 - - 无 .deb：the image holds no absent_2_*.deb"),
                        lines[0])
        # The old version is older than the changelog's first entry: all its entries, and that said.
        self.assertEqual(lines[1], "Changelog bar 0.5 -> 1:2.1 2 1 变更日志中未找到旧版本 0.5")
        # The renamed package's lower bound is the old package's version.
        self.assertEqual(lines[2], "Changelog libfoo 1.0-2 -> 1.1-1 2 3")
        self.assertTrue(lines[3].startswith("Changelog nolog 1 -> 2 - - 无变更日志："), lines[3])
        cache = os.path.join(self.scratch, ".imgdelta-cache")
        self.assertEqual(sorted(os.listdir(cache)), ["libbar2_1%3a2.1_" + arch + ".deb",
                                                     "libfoo1_1.1-1_" + arch + ".deb", "nolog_2_all.deb"])


if __name__ == "__main__":
    unittest.main()
