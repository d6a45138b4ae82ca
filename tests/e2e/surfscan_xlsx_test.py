"""surfscan -xlsx: the check workbook built from the reports under report/,
read back with openpyxl."""

import os
import re
import subprocess
import threading
import unittest
import zipfile

import openpyxl

from support import ScratchTestCase

WORKBOOK = "api检查报告.xlsx"
API_SHEET = "日构建对比基线源码API变动情况-AMD64"
ABI_SHEET = "对比基线软件包ABI变动情况-AMD64"
API_HEADERS = ["源码包名", "版本变动", "内部变动详情", "外部变动详情", "责任田", "说明"]
ABI_HEADERS = ["软件包名", "版本变动", "新增动态库", "删除动态库", "变动动态库", "备注"]
NO_CHANGE = "没有变动"


def sheetRows(sheet, first=3):
    """Returns {row: {column letter: (text, link target)}} of the cells that hold a value."""
    rows = {}
    for row in sheet.iter_rows(min_row=first):
        for cell in row:
            if cell.value is not None:
                link = cell.hyperlink.target if cell.hyperlink else None
                rows.setdefault(cell.row, {})[cell.column_letter] = (cell.value, link)
    return rows


def writeFile(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# abidiff's report for one object without debug information.
CHANGED_HEADINGS = (
    "[Changed_binary] sources/old/x_1/usr/lib/libx.so --- sources/new/x_2/usr/lib/libx.so\n"
    "Function symbols changes summary: 2 Removed, 0 Added function symbols not referenced by debug info\n"
    "Variable symbols changes summary: 0 Removed, 1 Added variable symbol not referenced by debug info\n"
    "\n2 Removed function symbols not referenced by debug info:\n\n  [D] a\n  [D] b\n"
    "\n1 Added variable symbol not referenced by debug info:\n\n  [A] v\n")
NO_CHANGES = "[Changed_binary] sources/old/y_1/a.so --- sources/new/y_2/a.so\nthere is no changes.\n\n"


class CheckWorkbookTest(ScratchTestCase):
    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]

    def buildWorkbook(self, location, status=0):
        proc = self.run([self.surfscan, "-xlsx", location])
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        return proc, openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))

    def writeReports(self):
        api = os.path.join(self.scratch, "report", "api")
        writeFile(os.path.join(api, "foo.txt"),
                  "foo 1.0-1 --> 1.1-1\n"
                  "\n\t--- CHECK CHANGE IN <include/foo/foo.h> ---\n"
                  "[Add_fun] : foo_configure\n[Add_fun] : foo_reset\n"
                  "[Chg_export_fun] : foo_scale\n"
                  "[Del_struct] : foo_point\n\t\tint z;\n")
        writeFile(os.path.join(api, "bar.txt"), "bar 1:2.0 --> 1:2.1\n[Del_export_fun] : bar_open\n")
        writeFile(os.path.join(api, "notes.md"), "not a report\n")
        os.makedirs(os.path.join(api, "broken.txt"))  # a report that cannot be read
        abi = os.path.join(self.scratch, "report", "abi")
        writeFile(os.path.join(abi, "libx1", "Added.txt"), "/a.so\n/b.so\n/c.so\n")
        writeFile(os.path.join(abi, "libx1", "Changed.txt"), CHANGED_HEADINGS + NO_CHANGES)
        writeFile(os.path.join(abi, "liby1", "Changed.txt"), NO_CHANGES)
        writeFile(os.path.join(abi, "liby1", "Removed.txt"), "/old.so\n")
        os.makedirs(os.path.join(abi, "libz-doc"))

    def test_sheets_titles_headers_and_style(self):
        writeFile(os.path.join(self.scratch, WORKBOOK), "an older file, not even a workbook")
        self.writeReports()
        _, book = self.buildWorkbook("https://reports.example.org/daily")
        self.assertEqual(book.sheetnames, [API_SHEET, ABI_SHEET])
        for name, headers in ((API_SHEET, API_HEADERS), (ABI_SHEET, ABI_HEADERS)):
            with self.subTest(sheet=name):
                sheet = book[name]
                self.assertEqual(sheet["A1"].value, name)
                self.assertEqual([str(r) for r in sheet.merged_cells.ranges], ["A1:F1"])
                self.assertEqual([sheet.cell(2, c).value for c in range(1, 7)], headers)
                for cell in [sheet["A1"]] + [sheet.cell(2, c) for c in range(1, 7)]:
                    self.assertEqual(cell.fill.fill_type, "solid", cell.coordinate)
                    self.assertEqual(cell.fill.fgColor.rgb, "FFFF7F24", cell.coordinate)
                    self.assertEqual(cell.alignment.horizontal, "center", cell.coordinate)
                # Columns as wide as their longest texts (wide characters count two) and some room:
                # "说明" takes 6, "read report/api/broken.txt: Is a directory" 44, the linked ABI symbol
                # text its whole line (a spreadsheet shows a link on one line).
                widths = [sheet.column_dimensions[column].width for column in "ABCDEF"]
                self.assertEqual(widths, [10, 44, 34, 34, 8, 6] if name == API_SHEET else [10, 10, 12, 12, 70, 6])
                # Readable on screen and on paper: title and headers stay, a filter on the headers,
                # a landscape page one sheet wide that repeats them.
                self.assertEqual(sheet.freeze_panes, "A3")
                self.assertTrue(sheet.auto_filter.ref.startswith("A2:F"), sheet.auto_filter.ref)
                self.assertEqual(sheet.page_setup.orientation, "landscape")
                self.assertEqual((sheet.page_setup.fitToWidth, sheet.page_setup.fitToHeight), (1, 0))
                self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage)
                self.assertEqual(sheet.print_title_rows, "$1:$2")
        self.assertEqual(book[ABI_SHEET].column_dimensions["E"].width, 70)  # the linked symbol text, whole
        self.assertFalse(book[ABI_SHEET]["E3"].alignment.wrap_text)
        self.assertMergedTitleCellsStyled()

    def assertMergedTitleCellsStyled(self):
        # openpyxl drops the style of the covered cells B1:F1, so read the sheet XML.
        import xml.etree.ElementTree as ET
        ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
        with zipfile.ZipFile(os.path.join(self.scratch, WORKBOOK)) as z:
            for member in z.namelist():
                if member.startswith("xl/worksheets/sheet") and member.endswith(".xml"):
                    root = ET.fromstring(z.read(member))
                    styles = {c.get("r"): c.get("s") for c in root.iterfind(".//m:row[@r='1']/m:c", ns)}
                    self.assertEqual(sorted(styles), ["A1", "B1", "C1", "D1", "E1", "F1"], member)
                    self.assertEqual(len(set(styles.values())), 1, member)

    def test_api_rows_counts_and_links(self):
        self.writeReports()
        for location in ("https://reports.example.org/daily", "https://reports.example.org/daily/"):
            with self.subTest(location=location):
                _, book = self.buildWorkbook(location)
                link = "https://reports.example.org/daily/api/"
                self.assertEqual(sheetRows(book[API_SHEET]), {
                    3: {"A": ("bar", None), "B": ("1:2.0 --> 1:2.1", None),
                        "C": ("新增接口:0;修改接口:0;删除接口:0", link + "bar.txt"),
                        "D": ("新增接口:0;修改接口:0;删除接口:1", link + "bar.txt")},
                    4: {"A": ("broken", None),
                        "B": ("read report/api/broken.txt: Is a directory", None)},
                    5: {"A": ("foo", None), "B": ("1.0-1 --> 1.1-1", None),
                        "C": ("新增接口:2;修改接口:0;删除接口:0", link + "foo.txt"),
                        "D": ("新增接口:0;修改接口:1;删除接口:0", link + "foo.txt")},
                })

    def test_abi_rows_counts_and_links(self):
        self.writeReports()
        for location in ("http://h/r", "http://h/r/"):
            with self.subTest(location=location):
                _, book = self.buildWorkbook(location)
                self.assertEqual(sheetRows(book[ABI_SHEET]), {
                    3: {"A": ("libx1", None), "C": ("新增:3个", "http://h/r/abi/libx1/Added.txt"),
                        "D": (NO_CHANGE, None),
                        "E": ("新增函数符号:0个;删除函数符号:2个;新增变量符号:1个;删除变量符号:0个;",
                              "http://h/r/abi/libx1/Changed.txt")},
                    4: {"A": ("liby1", None), "C": (NO_CHANGE, None),
                        "D": ("删除:1个", "http://h/r/abi/liby1/Removed.txt"), "E": (NO_CHANGE, None)},
                    5: {"A": ("libz-doc", None), "C": (NO_CHANGE, None), "D": (NO_CHANGE, None),
                        "E": (NO_CHANGE, None)},
                })

    def test_no_check_ran_here(self):
        # The workbook with its headers is written, then the missing report
        # directory is a fatal error and the run fails.
        proc, book = self.buildWorkbook("http://h/r", status=1)
        self.assertEqual(proc.stdout,
                         "[Error]  open report/api: No such file or directory\n程序退出.\n")
        self.assertEqual(sheetRows(book[API_SHEET]), {})
        self.assertEqual(sheetRows(book[ABI_SHEET]), {})
        self.assertEqual(book[ABI_SHEET]["C2"].value, "新增动态库")

    def test_only_other_files_in_report_api(self):
        writeFile(os.path.join(self.scratch, "report", "api", "README"), "x\n")
        os.makedirs(os.path.join(self.scratch, "report", "abi"))
        _, book = self.buildWorkbook("http://h/r")
        self.assertEqual(sheetRows(book[API_SHEET]), {})
        self.assertEqual(sheetRows(book[ABI_SHEET]), {})

    def test_api_check_runs_before_the_workbook(self):
        env = self.apt_env().env
        proc = self.run([self.surfscan, "-pkgname", "libfoo", "-oldversion", "1.0-1", "-newversion", "1.1-1",
                         "-xlsx", "http://h/r"], env=env)
        self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
        with open(os.path.join(self.scratch, "report", "api", "libfoo.txt")) as f:
            lines = f.read().split("\n")

        def counts(family):
            number = lambda kind: sum(1 for l in lines if l.startswith("[%s%s_fun]" % (kind, family)))
            return "新增接口:%d;修改接口:%d;删除接口:%d" % (number("Add"), number("Chg"), number("Del"))

        book = openpyxl.load_workbook(os.path.join(self.scratch, WORKBOOK))
        self.assertEqual(sheetRows(book[API_SHEET]), {3: {
            "A": ("libfoo", None), "B": ("1.0-1 --> 1.1-1", None),
            "C": (counts(""), "http://h/r/api/libfoo.txt"),
            "D": (counts("_export"), "http://h/r/api/libfoo.txt")}})
        self.assertNotEqual(counts("_export"), "新增接口:0;修改接口:0;删除接口:0")


class RunCoverageTest(ScratchTestCase):
    """A change list whose packages change, do not change or cannot be
    fetched: every one gets a row, and the run ends with a summary line."""

    def setUp(self):
        super().setUp()
        self.surfscan = os.environ["KIT_SURFSCAN"]
        self.env = self.apt_env().env

    def scanList(self, mode, text, *extra, env=None, status=1):
        with open(self.path("changes.txt"), "w") as f:
            f.write(text)
        proc = self.run([self.surfscan, "-mode", mode, "-filename", "changes.txt", "-xlsx", "http://h/r"]
                        + list(extra), env=env or self.env)
        self.assertEqual(proc.returncode, status, proc.stdout + proc.stderr)
        book = openpyxl.load_workbook(self.path(WORKBOOK))
        return proc, book

    def assertEndsWithSummary(self, proc, summary):
        self.assertEqual(proc.stderr.splitlines()[-1], summary)
        self.assertTrue(proc.stdout.endswith("[Ok]  Workbook: %s\n" % os.path.realpath(self.path(WORKBOOK))), proc.stdout)

    def test_api_rows_for_unchanged_and_failed_packages(self):
        proc, book = self.scanList("api", "Upgrade libfoo1 1.0-1 -> 1.1-1\n"
                                          "Upgrade baz 3.2+b1 -> 3.2\n"
                                          "Upgrade hostile-doc 1.0 -> 9.9\n")
        rows = sheetRows(book[API_SHEET])
        self.assertEqual([row["A"][0] for row in rows.values()], ["baz", "hostile", "libfoo"])
        self.assertEqual(rows[3], {"A": ("baz", None), "B": ("3.2+b1 --> 3.2", None),
                                   "C": (NO_CHANGE, None), "D": (NO_CHANGE, None)})
        self.assertEqual(sorted(rows[4]), ["A", "B", "F"])
        self.assertEqual(rows[4]["B"], ("1.0 --> 9.9", None))
        self.assertRegex(rows[4]["F"][0], r"^SourceDownload Fail: apt source hostile=9\.9: exit status 100: E: .*9\.9")
        self.assertEqual(rows[5]["B"], ("1.0-1 --> 1.1-1", None))
        self.assertTrue(rows[5]["C"][0].startswith("新增接口:"))
        # The failure lists keep their lines; the reasons go beside them.
        self.assertEqual(self.read("report", "sourceFail.txt"), "SourceDownload Fail: hostile 1.0 --> 9.9\n")
        self.assertEqual(re.findall(r"^\d/3 ", proc.stdout, re.MULTILINE), ["1/3 ", "2/3 ", "3/3 "])
        self.assertEndsWithSummary(proc, "Summary: 3 checked, 1 changed, 1 unchanged, 0 incompatible, 1 failed")

    def test_abi_rows_counters_and_incompatible_changes(self):
        proc, book = self.scanList("abi", "Upgrade libfoo1 1.0-1 -> 1.1-1\n"
                                          "Upgrade libfoo-doc 1.0-1 -> 1.1-1\n"
                                          "Upgrade libbar2 1:2.0 -> 1:9.9\n")
        self.assertEqual(proc.stdout.splitlines()[:3], [
            "1/3 [Warning]  ABI Incompatible: libfoo1 1.0-1 --> 1.1-1 (1 libraries)",
            "2/3 [Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1",
            "3/3 [Warning]  ABI DownloadDeb Fail: libbar2 1:2.0 --> 1:9.9"])
        rows = sheetRows(book[ABI_SHEET])
        self.assertEqual([row["A"][0] for row in rows.values()], ["libbar2", "libfoo-doc", "libfoo1"])
        self.assertEqual(sorted(rows[3]), ["A", "B", "F"])
        self.assertEqual(rows[3]["B"], ("1:2.0 --> 1:9.9", None))
        self.assertRegex(rows[3]["F"][0], r"^DownloadDeb Fail: apt download libbar2=1:9\.9: exit status 100: E: ")
        self.assertEqual([rows[4][c][0] for c in "CDE"], [NO_CHANGE] * 3)
        self.assertTrue(rows[5]["E"][0].startswith("新增函数符号:"))
        self.assertEndsWithSummary(proc, "Summary: 3 checked, 1 changed, 1 unchanged, 1 incompatible, 1 failed")

    def test_jobs_tell_which_package_holds_back_finished_ones(self):
        # The first package's fetch waits for a gate, so the second one finishes first.
        gate = self.path("gate")
        tool = self.path("gated-apt")
        with open(tool, "w") as f:
            f.write("#!/bin/sh\ncase \"$*\" in *libfoo1=1.0-1*) while [ ! -e %s ]; do sleep 0.1; done;; esac\n"
                    "exec apt \"$@\"\n" % gate)
        os.chmod(tool, 0o755)
        with open(self.path("changes.txt"), "w") as f:
            f.write("Upgrade libfoo1 1.0-1 -> 1.1-1\nUpgrade libfoo-doc 1.0-1 -> 1.1-1\n")
        env = dict(self.env, SURFSCAN_APT_TOOL=tool, KIT_PROGRESS="1")
        proc = subprocess.Popen([self.surfscan, "-mode", "abi", "-filename", "changes.txt", "-jobs", "2"],
                                cwd=self.scratch, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)
        watchdog = threading.Timer(300, proc.kill)  # a line that never comes fails, never hangs
        watchdog.start()
        try:
            line = proc.stderr.readline()
            self.assertEqual(line, "[1/2] done; waiting for libfoo1 1.0-1 --> 1.1-1 (1 finished check waits)\n")
            open(gate, "w").close()
            out, err = proc.communicate(timeout=300)
        finally:
            watchdog.cancel()
            open(gate, "w").close()
            proc.kill()
            proc.wait()
        self.assertEqual(proc.returncode, 0, out + err)
        self.assertEqual(out, "1/2 [Warning]  ABI Incompatible: libfoo1 1.0-1 --> 1.1-1 (1 libraries)\n"
                              "2/2 [Ok]  ABI Check Success: libfoo-doc 1.0-1 --> 1.1-1\n")
        self.assertEqual(err, "Summary: 2 checked, 1 changed, 1 unchanged, 1 incompatible, 0 failed\n")


if __name__ == "__main__":
    unittest.main()
