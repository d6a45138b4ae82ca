"""surfscan -mode both: the API check of a source joined with the ABI check of
its library packages, on the world's corge (two libraries, -dbgsym packages)."""

import os
import unittest

import openpyxl

from support import ScratchTestCase
from surfscan_xlsx_test import WORKBOOK, sheetRows

JOINED_SHEET = "接口与符号对照"

# Every verdict once; corge_crc moves from libcorge to libcorgezip; the
# static inline functions of corge.h (one changed, one added) get no line.
CORGE_REPORT = (
    "corge 1.0 --> 1.1\n"
    "[Added] : corge_added (libcorge.so.1) int corge_added()\n"
    "[Added] : corge_crc (libcorgezip.so.1) unsigned corge_crc(const char*)\n"
    "[Binary_removed] : corge_crc (libcorge.so.1) unsigned corge_crc(const char*)\n"
    "[Binary_removed] : corge_dropped (libcorge.so.1) int corge_dropped()\n"
    "[Changed] : corge_resize (libcorge.so.1) int corge_resize(int) -> long corge_resize(long); ABI: type changed\n"
    "[Declared_not_exported] : corge_promised (-) int corge_promised()\n"
    "[Newly_public] : corge_internal (libcorge.so.1) int corge_internal()\n"
    "[Removed] : corge_gone (libcorge.so.1) int corge_gone()\n"
    "[Source_only_removed] : corge_hidden_later (libcorge.so.1) int corge_hidden_later()\n")


def readFile(path):
    with open(path) as f:
        return f.read()


class JoinedCheckTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env

    def surf(self, *args, cwd=None, status=0):
        proc = self.run([self.surfscan] + list(args), env=self.env, cwd=cwd)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc

    def test_one_source_joins_headers_and_libraries(self):
        proc = self.surf("-mode", "both", "-pkgname", "corge", "-oldversion", "1.0", "-newversion", "1.1")
        self.assertEqual(proc.stdout, "[Ok]  Have change: corge 1.0 --> 1.1\n"
                                      "[Warning]  ABI Incompatible: corge 1.0 --> 1.1 (1 libraries)\n"
                                      "[Warning]  Joined break: corge 1.0 --> 1.1 (3 breaks)\n")
        self.assertEqual(readFile(os.path.join(self.scratch, "report", "joined", "corge.txt")), CORGE_REPORT)
        # Both versions' libraries, and their debug packages, at the binary versions.
        for side, version in (("old", "1.0"), ("new", "1.1")):
            for package in ("libcorge1", "libcorgezip1", "libcorge1-dbgsym", "libcorgezip1-dbgsym"):
                self.assertTrue(os.path.isfile(os.path.join(
                    self.scratch, "sources", side, "%s_%s_amd64.deb" % (package, version))), package)
        self.assertIn("[Library] libcorgezip.so.1: ",
                      readFile(os.path.join(self.scratch, "report", "abi", "corge", "Symbols.txt")))

        # The API part is the API mode's, byte for byte.
        api = os.path.join(self.scratch, "api-only")
        os.makedirs(api)
        self.surf("-mode", "api", "-pkgname", "corge", "-oldversion", "1.0", "-newversion", "1.1", cwd=api)
        self.assertEqual(readFile(os.path.join(api, "report", "api", "corge.txt")),
                         readFile(os.path.join(self.scratch, "report", "api", "corge.txt")))
        self.assertFalse(os.path.exists(os.path.join(api, "report", "joined")))

    def test_change_list_and_workbook_sheet(self):
        with open(os.path.join(self.scratch, "changes.txt"), "w") as f:
            f.write("Upgrade libcorge1 1.0 -> 1.1\nUpgrade libqux1 1.0 -> 1.1\n")
        proc = self.surf("-mode", "both", "-filename", "changes.txt", "-xlsx", "http://h/r")
        self.assertIn("1/2 [Ok]  Have change: corge 1.0 --> 1.1\n", proc.stdout)
        self.assertIn("[Warning]  Joined break: corge 1.0 --> 1.1 (3 breaks)\n", proc.stdout)
        self.assertIn("2/2 [Ok]  Have change: qux 1.0 --> 1.1\n", proc.stdout)
        self.assertNotIn("Joined break: qux", proc.stdout)
        self.assertEqual(proc.stderr.splitlines()[-1],
                         "Summary: 2 checked, 2 changed, 0 unchanged, 0 incompatible, 0 failed")
        self.assertEqual(readFile(os.path.join(self.scratch, "report", "joined", "qux.txt")),
                         "qux 1.0 --> 1.1\n[Added] : qux_depth (libqux.so.1) int qux_depth(const struct qux_point*)\n")

        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        sheet = book[JOINED_SHEET]
        self.assertEqual([c.value for c in sheet[2]],
                         ["源码包名", "版本变动", "接口与符号判定", "涉及动态库", "责任田", "破坏性变动"])
        link = "http://h/r/joined/corge.txt"
        self.assertEqual(sheetRows(sheet), {
            3: {"A": ("corge", None), "B": ("1.0 --> 1.1", None),
                "C": ("Added:2个;Binary_removed:2个;Changed:1个;Declared_not_exported:1个;Newly_public:1个;"
                      "Removed:1个;Source_only_removed:1个;", link),
                "D": ("libcorge.so.1;libcorgezip.so.1", None),
                "F": ("Binary_removed:2个;Removed:1个;", link)},
            4: {"A": ("qux", None), "B": ("1.0 --> 1.1", None),
                "C": ("Added:1个;", "http://h/r/joined/qux.txt"), "D": ("libqux.so.1", None)},
        })
        self.assertEqual(sheet.freeze_panes, "A3")


if __name__ == "__main__":
    unittest.main()
