"""surfscan -mode abi: the ABI check of binary packages of the test world with
the real apt, dpkg-deb, nm and abidiff, one package or a change list."""

import json
import os
import re
import unittest

import openpyxl

from support import ScratchTestCase
from surfscan_xlsx_test import ABI_SHEET, NO_CHANGE, WORKBOOK, sheetRows


HEADING = re.compile(r"^(\d+) (Added|Removed) (function|variable) symbols? not referenced by debug info:$")


def symbolSections(report):
    """Returns {"Added function": [names], ...} from abidiff's headings for
    symbols without debug information; each heading's number must match the
    names listed under it."""
    sections, numbers, current = {}, {}, None
    for line in report.splitlines():
        match = HEADING.match(line)
        if match:
            current = "%s %s" % (match.group(2), match.group(3))
            numbers[current] = int(match.group(1))
            sections[current] = []
        elif current and re.match(r"^  \[[AD]\] ", line):
            sections[current].append(line[6:])
        elif line and not line.startswith("  "):
            current = None
    assert numbers == {k: len(v) for k, v in sections.items()}, (numbers, sections)
    return sections


def readFile(path):
    with open(path) as f:
        return f.read()


class AbiCheckTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env
        with open(os.path.join(self.world_dir, "world.json")) as f:
            self.lib = "/usr/lib/%s/" % json.load(f)["multiarch"]

    def surf(self, *args, status=0):
        proc = self.run([self.surfscan] + list(args), env=self.env)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc.stdout

    def check(self, name, old, new, status=0):
        return self.surf("-mode", "abi", "-pkgname", name, "-oldversion", old, "-newversion", new,
                         status=status)

    def report(self, name, kind):
        path = os.path.join(self.scratch, "report", "abi", name, kind + ".txt")
        return readFile(path) if os.path.exists(path) else None

    def test_sample_library_between_versions_then_workbook(self):
        out = self.surf("-mode", "abi", "-pkgname", "libfoo1", "-oldversion", "1.0-1",
                        "-newversion", "1.1-1", "-xlsx", "https://r.example.org/report")
        self.assertEqual(out, "[Ok]  ABI Check Success: libfoo1 1.0-1 --> 1.1-1\n")
        # The real object is renamed; the symlink libfoo.so.1 is an object of
        # its own, present in both versions, and compared.
        self.assertEqual(self.report("libfoo1", "Removed"), self.lib + "libfoo.so.1.0.0\n")
        self.assertEqual(self.report("libfoo1", "Added"), self.lib + "libfoo.so.1.1.0\n")
        changed = self.report("libfoo1", "Changed")
        self.assertTrue(changed.startswith(
            "[Changed_binary] sources/old/libfoo1_1.0-1%slibfoo.so.1 --- sources/new/libfoo1_1.1-1%slibfoo.so.1\n"
            % (self.lib, self.lib)), changed)
        sections = symbolSections(changed)
        self.assertEqual(changed.count("[Changed_binary] "), 1)
        self.assertLessEqual({"foo_legacy_call", "foo_old_api"}, set(sections["Removed function"]))
        self.assertLessEqual({"foo_configure", "foo_reset", "foo_internal_hash"},
                             set(sections["Added function"]))
        self.assertEqual(sections["Added variable"], ["foo_abi_revision"])
        self.assertNotIn("Removed variable", sections)

        # The check ran before the workbook, so its row is there.
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        link = "https://r.example.org/report/abi/libfoo1/"
        self.assertEqual(sheetRows(book[ABI_SHEET]), {3: {
            "A": ("libfoo1", None),
            "C": ("新增:1个", link + "Added.txt"),
            "D": ("删除:1个", link + "Removed.txt"),
            "E": ("新增函数符号:%d个;删除函数符号:%d个;新增变量符号:1个;删除变量符号:0个;" % (
                len(sections["Added function"]), len(sections["Removed function"])), link + "Changed.txt"),
        }})

    def test_unchanged_object_epoch_and_binnmu_trees(self):
        self.check("bar-utils", "1:2.0", "1:2.1")
        self.assertEqual(self.report("bar-utils", "Changed"),
                         "[Changed_binary] sources/old/bar-utils_2.0/usr/bin/bar-tool --- "
                         "sources/new/bar-utils_2.1/usr/bin/bar-tool\nthere is no changes.\n\n")
        self.assertIsNone(self.report("bar-utils", "Added"))
        self.assertIsNone(self.report("bar-utils", "Removed"))

        # A one-digit binNMU unpacks into the tree of its base version; the
        # package file is the one of the requested version.
        self.check("libbar2", "1:2.0+b1", "1:2.1")
        self.assertTrue(os.path.isfile(os.path.join(
            self.scratch, "sources/old/libbar2_2.0", self.lib.lstrip("/"), "libbar.so.2")))
        changed = self.report("libbar2", "Changed")
        self.assertIn("[A] 'function long int bar_status(int)'", changed)

        # Running the same check again extracts into the same trees and appends.
        self.check("bar-utils", "1:2.0", "1:2.1")
        self.assertEqual(self.report("bar-utils", "Changed").count("there is no changes.\n\n"), 2)

    def test_documentation_only_package_leaves_empty_report_directory(self):
        out = self.check("libfoo-doc", "1.0-1", "1.1-1")
        self.assertEqual(out, "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n")
        self.assertEqual(os.listdir(os.path.join(self.scratch, "report", "abi", "libfoo-doc")), [])

    def test_failed_fetch_and_refused_names(self):
        cases = [  # name, old, new, file that the still-run old fetch leaves
            ("libfoo1", "1.0-1", "9.9-1", "sources/old/libfoo1_1.0-1_amd64.deb"),
            ("../../escape", "1.0-1", "1.1-1", None),
            ("libfoo1", "1.0-1", "1.1-1 ", "sources/old/libfoo1_1.0-1_amd64.deb"),
        ]
        lines = []
        for name, old, new, left in cases:
            with self.subTest(name=name, new=new):
                label = "%s %s --> %s" % (name, old, new)
                out = self.check(name, old, new, status=1)
                self.assertEqual(out, "[Warning]  ABI DownloadDeb Fail: %s\n" % label)
                lines.append("ABI DownloadDeb Fail: %s\n" % label)
                if left:
                    self.assertTrue(os.path.isfile(os.path.join(self.scratch, left)))
        self.assertEqual(readFile(os.path.join(self.scratch, "report", "sourceFail.txt")), "".join(lines))
        self.assertEqual(os.listdir(os.path.join(self.scratch, "report", "abi")), [])
        self.assertEqual(sorted(os.listdir(self.scratch)), ["apt", "report", "sources"])

    def test_change_list_checks_single_blank_upgrade_lines_in_order(self):
        with open(os.path.join(self.scratch, "changes.txt"), "w") as f:
            f.write("Install baz 3.2\n"
                    "Upgrade bar-utils 1:2.0 -> 1:2.1\n"
                    "\n"
                    "Upgrade  libfoo1 1.0-1 -> 1.1-1\n"        # doubled blank: ignored
                    "Upgrade libfoo1\t1.0-1 -> 1.1-1\n"        # a tab is no separator
                    "Remove libfoo-dev 1.0-1 -> 1.1-1\n"
                    "Upgrade libfoo-doc 1.0-1 -> 1.1-1\n"
                    "Upgrade libfoo-doc 1.0-1 -> 1.1-1\r\n")   # a CRLF line end reads as any other
        proc = self.runBytes([self.surfscan, "-mode", "abi", "-filename", "changes.txt", "-xlsx", "http://h/r"],
                             env=self.env)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        self.assertEqual(proc.stdout.decode(),
                         "[Ok]  ABI Check Success: bar-utils 1:2.0 --> 1:2.1\n"
                         "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n"
                         "[Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.scratch, "report", "abi"))),
                         ["bar-utils", "libfoo-doc"])
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[ABI_SHEET])[4]["E"], (NO_CHANGE, None))

    def test_unreadable_change_list_still_builds_workbook(self):
        os.makedirs(os.path.join(self.scratch, "changes"))
        # No check ran, so the workbook keeps only its headers and then finds
        # no report directory, as in any directory where nothing was checked.
        out = self.surf("-mode", "abi", "-filename", "changes", "-xlsx", "http://h/r", status=1)
        self.assertEqual(out, "changes  read Error.\n"
                              "[Error]  open report/api: No such file or directory\n程序退出.\n")
        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[ABI_SHEET]), {})


if __name__ == "__main__":
    unittest.main()
