"""imgdelta's workbook over several runs on one file, read back with openpyxl."""

import os
import re
import unittest
import zipfile

import openpyxl

from imgdelta_support import ImgdeltaTestCase, RENAME_NEW, RENAME_OLD, SHOW_TOOL, WORKBOOK

CHANGE = "软件包变动列表"
FULL = "软件包预装列表"
SAME = "软件包同源异构列表"
REASON = "新增／删除软件原因备注"
RENAME = "重命名软件包"


def values(sheet):
    """Returns the sheet's rows as lists, empty cells as "" and trailing ones dropped."""
    rows = []
    for row in sheet.iter_rows(values_only=True):
        cells = ["" if v is None else v for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    while rows and not rows[-1]:
        rows.pop()
    return rows


def sheet_part(path, name):
    """Returns the archive entry of the sheet called name."""
    with zipfile.ZipFile(path) as z:
        book = z.read("xl/workbook.xml").decode()
        rels = z.read("xl/_rels/workbook.xml.rels").decode()
    rid = re.search(r'<sheet [^>]*name="%s"[^>]*r:id="([^"]+)"' % re.escape(name), book).group(1)
    target = re.search(r'<Relationship [^>]*Id="%s"[^>]*Target="([^"]+)"' % rid, rels) or \
        re.search(r'<Relationship [^>]*Target="([^"]+)"[^>]*Id="%s"' % rid, rels)
    return "xl/" + target.group(1).lstrip("/").removeprefix("xl/")


def replace_entry(path, entry, transform):
    """Rewrites one entry of a zip file through transform(bytes) -> bytes."""
    with zipfile.ZipFile(path) as z:
        items = [(info, z.read(info.filename)) for info in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in items:
            z.writestr(info, transform(data) if info.filename == entry else data)


def styled(cell):
    return cell.fill.fill_type == "solid" and cell.fill.fgColor.rgb == "FFFF7F24" \
        and cell.alignment.horizontal == "center"


class WorkbookTestCase(ImgdeltaTestCase):

    def open(self, name=WORKBOOK):
        return openpyxl.load_workbook(os.path.join(self.scratch, name))

    def read_bytes(self, name=WORKBOOK):
        with open(os.path.join(self.scratch, name), "rb") as f:
            return f.read()


class ChangeSheet(WorkbookTestCase):

    def test_blocks_per_architecture_over_runs(self):
        self.image("amd_old.iso", packages=[("gone", "1"), ("up", "1.0"), ("down", "2"), ("also-gone", "1")])
        self.image("amd_new.iso", packages=[("new", "1"), ("up", "1.1"), ("down", "1")])
        self.image("arm_old.iso", arch="arm64", packages=[("p", "1")])
        self.image("arm_new.iso", arch="arm64", packages=[("p", "2"), ("q", "1")])
        self.image("amd_newer.iso", packages=[("gone", "1"), ("up", "1.0"), ("down", "2")])
        runs = [("amd_old.iso", "amd_new.iso", "amd64"), ("arm_old.iso", "arm_new.iso", "arm64"),
                ("amd_old.iso", "amd_newer.iso", "amd64")]
        for old, new, arch in runs:
            proc = self.imgdelta(old, new, "xlsx")
            self.assertEqual((proc.stdout, proc.returncode), ("%s %s finish\n" % (CHANGE, arch), 0))
            if arch == "arm64":
                sheet = self.open()[CHANGE]
                self.assertEqual(values(sheet)[3:9], [
                    ["Add", "new", "1", "", "Add", "q", "1"],
                    ["Delete", "also-gone", "1", "", "Upgrade", "p", "1 -> 2"],
                    ["Delete", "gone", "1"],
                    ["Downgrade", "down", "2 -> 1"],
                    ["Upgrade", "up", "1.0 -> 1.1"]])
        book = self.open()
        self.assertEqual(book.sheetnames, [CHANGE])
        sheet = book[CHANGE]
        self.assertEqual(values(sheet), [
            [CHANGE], ["amd64", "", "", "", "arm64"], ["变更类型", "包名", "版本", "备注"] * 2,
            ["Delete", "also-gone", "1", "", "Add", "q", "1"],
            ["", "", "", "", "Upgrade", "p", "1 -> 2"]])
        self.assertEqual(sorted(str(r) for r in sheet.merged_cells.ranges), ["A1:D1", "A2:D2", "E2:H2"])
        self.assertTrue(all(styled(sheet[c]) for c in ("A1", "A2", "E2", "A3", "H3")))
        self.assertFalse(styled(sheet["A4"]))

    def test_detail_columns_and_the_empty_architecture(self):
        self.image("old.iso", arch=None, packages=[("p", "1")])
        self.image("new.iso", arch=None, packages=[("p", "2"), ("added", "1")])
        proc = self.imgdelta("old.iso", "new.iso", "xlsx", IMGDELTA_APT_TOOL=SHOW_TOOL)
        self.assertEqual(proc.stdout, "%s  finish\n%s  finish\n" % (CHANGE, RENAME))
        self.assertEqual(values(self.open()[CHANGE]), [
            [CHANGE], [], ["变更类型", "包名", "版本", "源码包", "大小变动(KB)", "备注"],
            ["Add", "added", "1", "added-src", "50"], ["Upgrade", "p", "1 -> 2", "p-src", "0"]])


class ToolAnswers(WorkbookTestCase):

    def test_the_workbook_does_not_depend_on_how_the_tool_answers(self):
        self.image("old.iso", packages=[("a", "1"), ("b", "1"), ("gone", "1"), ("lost", "1")])
        self.image("new.iso", packages=[("a", "2"), ("b", "1"), ("new", "1"), ("lost", "2")])
        self.image("arm.iso", arch="arm64", packages=[("a", "2"), ("arm", "1")])

        def contents(name):
            book = self.open(name)
            return {sheet.title: (values(sheet), sorted(str(r) for r in sheet.merged_cells.ranges),
                                  {k: v.width for k, v in sheet.column_dimensions.items()}) for sheet in book}

        books = []
        for index, extra in enumerate(({}, {"SHOW_TOOL_ONE_NAME": "1"})):
            name = "book%d.xlsx" % index
            for args in (("old.iso", "new.iso"), ("new.iso", "arm.iso"), ()):
                proc = self.imgdelta(*args, "xlsx", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_UNKNOWN="lost gone",
                                     IMGDELTA_XLSX_NAME=name, **extra)
                self.assertEqual(proc.returncode, 0, proc.stdout)
            books.append(contents(name))
        self.assertEqual(books[0], books[1])
        self.assertIn("A1:F1", books[0][CHANGE][1])


class FullListAndSameSource(WorkbookTestCase):

    def test_three_architectures_with_every_remark(self):
        self.image("amd.iso", packages=[("same", "1.0"), ("differs", "1.0"), ("libx-amd64", "1"),
                                        ("linux-image-5.10", "1"), ("linux-headers-6", "1"), ("two", "1")])
        self.image("arm.iso", arch="arm64", packages=[("same", "1.0"), ("differs", "1.1"), ("armonly", "1"),
                                                      ("linux-headers-6", "2"), ("two", "1")])
        self.image("rv.iso", arch="riscv64", packages=[("same", "1.0"), ("differs", "1.0"),
                                                       ("linux-headers-6", "1")])
        seed = openpyxl.Workbook()
        seed.active.title = "Sheet1"
        seed.create_sheet("Reviewer")["B2"] = "keep me"
        seed.save(os.path.join(self.scratch, WORKBOOK))
        proc = self.imgdelta("amd.iso", "arm.iso", "rv.iso", "xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("%s finish\n%s finish\n" % (FULL, SAME), 0))
        book = self.open()
        self.assertEqual(book.sheetnames, ["Reviewer", FULL, SAME])
        self.assertEqual(values(book["Reviewer"]), [[], ["", "keep me"]])
        full = book[FULL]
        self.assertEqual(values(full)[:4], [[FULL], ["amd64", "", "arm64", "", "riscv64"],
                                            ["软件包", "版本"] * 3,
                                            ["differs", "1.0", "armonly", "1", "differs", "1.0"]])
        self.assertIn("A1:F1", [str(r) for r in full.merged_cells.ranges])
        same = values(book[SAME])
        self.assertEqual(same[:2], [[SAME], ["包名", "源码名", "amd64", "arm64", "riscv64", "备注"]])
        remarks = {row[0]: row[2:] for row in same[2:]}
        self.assertEqual(remarks, {
            "same": ["1.0", "1.0", "1.0"],
            "differs": ["1.0", "1.1", "1.0", "版本不唯一"],
            "libx-amd64": ["1", "", "", "架构专有"],
            "armonly": ["", "1", "", "架构不全"],
            "linux-image-5.10": ["1", "", "", "内核"],
            "linux-headers-6": ["1", "2", "1", "版本不唯一|内核"],
            "two": ["1", "1", "", "架构不全"],
        })

    def test_detail_sources_and_columns_beyond_z(self):
        archs = ["arch%02d" % i for i in range(14)]
        names = []
        for arch in archs:
            names.append(self.image(arch + ".iso", arch=arch, packages=[("common", "1")]))
        proc = self.imgdelta(*names, "xlsx", IMGDELTA_APT_TOOL=SHOW_TOOL, SHOW_TOOL_UNKNOWN="")
        self.assertEqual(proc.returncode, 0, proc.stdout)
        full = self.open()[FULL]
        self.assertIn("A1:BD1", [str(r) for r in full.merged_cells.ranges])
        self.assertEqual(full["BA2"].value, "arch13")
        self.assertEqual([full[c + "4"].value for c in ("BA", "BB", "BC", "BD")], ["common", "1", "common-src", "60"])
        same = self.open()[SAME]
        self.assertEqual((same["P2"].value, same["Q2"].value, same["B3"].value), ("arch13", "备注", "common-src"))

    def test_same_architecture_error_and_missing_image_change_nothing(self):
        self.image("a.iso", packages=[("p", "1")])
        self.image("b.iso", packages=[("p", "2")])
        self.image("c.iso", arch="arm64", packages=[("p", "1")])
        self.assertEqual(self.imgdelta("missing.iso", "xlsx").stdout, "missing.iso not exists.")
        self.assertFalse(os.path.exists(os.path.join(self.scratch, WORKBOOK)))
        self.imgdelta("a.iso", "b.iso", "xlsx")
        before = self.read_bytes()
        proc = self.imgdelta("a.iso", "b.iso", "c.iso", "xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("[error]: 镜像列表中存在相同架构\n", 1))
        proc = self.imgdelta("a.iso", "nope.iso", "xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("nope.iso not exists.", 1))
        with open(os.path.join(self.scratch, "junk.iso"), "wb") as f:
            f.write(bytes(64 * 1024))
        for args in (["junk.iso"], ["a.iso", "junk.iso"], ["c.iso", "junk.iso"], ["a.iso", "c.iso", "junk.iso"]):
            proc = self.imgdelta(*args, "xlsx")
            self.assertEqual(proc.returncode, 1, args)
            self.assertTrue(proc.stdout.startswith("read iso failed, err: junk.iso: "), proc.stdout)
        self.assertEqual(self.read_bytes(), before)


class ReasonSheet(WorkbookTestCase):

    def test_reasons_are_gathered_and_carried_over(self):
        self.image("amd_old.iso", packages=[("flip", "1"), ("up", "1")])
        self.image("amd_new.iso", packages=[("both", "1.0"), ("up", "2")])
        self.image("arm_old.iso", arch="arm64", packages=[])
        self.image("arm_new.iso", arch="arm64", packages=[("both", "1.1"), ("flip", "2")])
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx")
        self.imgdelta("arm_old.iso", "arm_new.iso", "xlsx")
        proc = self.imgdelta("xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("%s finish\n" % REASON, 0))
        book = self.open()
        rows = values(book[REASON])
        self.assertEqual(rows[:2], [["新增/删除软件原因备注"], ["变更类型", "包名", "版本", "架构", "备注"]])
        self.assertEqual(rows[2:], [["Add", "both", "1.0\n1.1", "amd64,arm64"], ["Add", "flip", "2", "arm64"],
                                    ["Delete", "flip", "1", "amd64"]])
        book[REASON]["E4"] = "wanted by the installer"
        book.create_sheet("Notes")["A1"] = "reviewer notes"
        book.save(os.path.join(self.scratch, WORKBOOK))
        self.imgdelta("xlsx")
        book = self.open()
        self.assertEqual(values(book[REASON])[3], ["Add", "flip", "2", "arm64", "wanted by the installer"])
        self.assertEqual(values(book["Notes"]), [["reviewer notes"]])
        self.assertNotIn("Sheet1", book.sheetnames)

    def test_without_change_sheet(self):
        proc = self.imgdelta("xlsx", IMGDELTA_XLSX_NAME="book")
        self.assertEqual(proc.stdout, "%s not found in book.xlsx\n" % CHANGE)
        book = self.open("book.xlsx")
        self.assertEqual(book.sheetnames, [REASON])
        self.assertEqual(len(values(book[REASON])), 2)


class ReviewersNotes(WorkbookTestCase):
    """Whatever reviewers wrote in the reason sheet outlives every later run."""

    def setUp(self):
        super().setUp()
        self.image("amd_old.iso", packages=[("gone", "1"), ("kept", "1")])
        self.image("amd_new.iso", packages=[("kept", "1"), ("fresh", "2")])
        self.image("arm_old.iso", arch="arm64", packages=[("armgone", "1")])
        self.image("arm_new.iso", arch="arm64", packages=[("fresh", "3")])

    def write_notes(self, notes, insert_row=None):
        """Opens the workbook as a reviewer would, optionally inserts a blank row, writes notes by cell."""
        path = os.path.join(self.scratch, WORKBOOK)
        book = openpyxl.load_workbook(path)
        if insert_row:
            book[REASON].insert_rows(insert_row)
        for cell, text in notes.items():
            book[REASON][cell] = text
        book.save(path)

    def reasons(self):
        return values(self.open()[REASON])[2:]

    def test_a_note_survives_a_blank_row_and_its_change_leaving(self):
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx")
        self.imgdelta("xlsx")
        self.assertEqual(self.reasons(), [["Add", "fresh", "2", "amd64"], ["Delete", "gone", "1", "amd64"]])
        self.write_notes({"E3": "wanted", "E5": "gone on purpose\nsee the release notes", "E9": "a loose note"},
                         insert_row=4)
        proc = self.imgdelta("xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("%s finish\n" % REASON, 0))
        self.assertEqual(self.reasons(), [
            ["Add", "fresh", "2", "amd64", "wanted"],
            ["Delete", "gone", "1", "amd64", "gone on purpose\nsee the release notes"],
            ["", "", "", "已不在变动列表中", "a loose note"]])

        # gone is no longer removed: its reason stays, on a row marked as no longer listed.
        self.imgdelta("amd_old.iso", "amd_old.iso", "xlsx")
        self.imgdelta("xlsx")
        self.assertEqual(self.reasons(), [
            ["Add", "fresh", "2", "已不在变动列表中", "wanted"],
            ["Delete", "gone", "1", "已不在变动列表中", "gone on purpose\nsee the release notes"],
            ["", "", "", "已不在变动列表中", "a loose note"]])
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx")
        self.imgdelta("xlsx")
        self.assertEqual(self.reasons()[:2], [["Add", "fresh", "2", "amd64", "wanted"],
                                              ["Delete", "gone", "1", "amd64",
                                               "gone on purpose\nsee the release notes"]])

    def test_an_unreadable_sheet_stops_the_run_and_changes_nothing(self):
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx")
        self.imgdelta("xlsx")
        self.write_notes({"E3": "wanted"})
        path = os.path.join(self.scratch, WORKBOOK)
        pristine = self.read_bytes()
        runs = (("xlsx",), ("amd_old.iso", "amd_new.iso", "xlsx"))
        for sheet, broken_runs in ((CHANGE, runs), (REASON, runs[:1])):
            replace_entry(path, sheet_part(path, sheet), lambda xml: xml[:len(xml) // 2])
            before = self.read_bytes()
            for args in broken_runs:
                with self.subTest(sheet=sheet, args=args):
                    proc = self.imgdelta(*args)
                    self.assertEqual(proc.returncode, 1, proc.stdout)
                    last = proc.stdout.splitlines()[-1]
                    self.assertTrue(last.startswith("[error]: cannot read sheet %s: " % sheet), proc.stdout)
                    self.assertTrue(last.endswith("; %s is left as it was" % WORKBOOK), last)
                    self.assertNotIn("finish", proc.stdout)
                    self.assertEqual(self.read_bytes(), before)
            with open(path, "wb") as f:
                f.write(pristine)
        self.assertEqual(self.reasons(), [["Add", "fresh", "2", "amd64", "wanted"], ["Delete", "gone", "1", "amd64"]])

    def test_a_tool_switch_keeps_every_architecture(self):
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx")
        self.imgdelta("arm_old.iso", "arm_new.iso", "xlsx")
        self.imgdelta("xlsx")
        expected = [["Add", "fresh", "2\n3", "amd64,arm64", "wanted everywhere"],
                    ["Delete", "armgone", "1", "arm64", "arm only"],
                    ["Delete", "gone", "1", "amd64"]]
        self.write_notes({"E3": "wanted everywhere", "E4": "arm only"})
        proc = self.imgdelta("xlsx", IMGDELTA_APT_TOOL=SHOW_TOOL)
        self.assertEqual((proc.stdout, proc.returncode), ("%s finish\n" % REASON, 0))
        rows = self.reasons()
        rows[0][2] = "\n".join(sorted(rows[0][2].split("\n")))
        self.assertEqual(rows, expected)

        # The other way round: a block written with detail after one without it, read without detail.
        other = dict(IMGDELTA_XLSX_NAME="other.xlsx")
        self.imgdelta("amd_old.iso", "amd_new.iso", "xlsx", **other)
        self.imgdelta("arm_old.iso", "arm_new.iso", "xlsx", IMGDELTA_APT_TOOL=SHOW_TOOL, **other)
        self.imgdelta("xlsx", **other)
        rows = values(self.open("other.xlsx")[REASON])[2:]
        self.assertEqual([row[:2] + row[3:] for row in rows], [row[:2] + row[3:4] for row in expected])


class SheetLayout(WorkbookTestCase):

    def test_styles_do_not_pile_up(self):
        self.image("old.iso", packages=[("a", "1.0")])
        self.image("new.iso", packages=[("b", "1")])
        self.image("arm.iso", arch="arm64", packages=[("b", "1.1")])
        self.image("arm_old.iso", arch="arm64", packages=[])

        def formats():
            with zipfile.ZipFile(os.path.join(self.scratch, WORKBOOK)) as z:
                styles = z.read("xl/styles.xml").decode()
            return re.search(r'<cellXfs count="(\d+)"', styles).group(1)

        runs = [("old.iso", "new.iso", "xlsx"), ("arm_old.iso", "arm.iso", "xlsx"), ("xlsx",),
                ("new.iso", "arm.iso", "xlsx")]
        for args in runs:
            self.assertEqual(self.imgdelta(*args).returncode, 0)
        counts = set()
        for run in range(20):
            self.assertEqual(self.imgdelta(*runs[run % len(runs)]).returncode, 0)
            counts.add(formats())
        # The header style and the wrapped style of the two-version cell, beside the default.
        self.assertEqual(counts, {"3"})

    def test_columns_fit_their_texts_and_multi_line_cells_wrap(self):
        self.image("amd_old.iso", packages=[("gone", "1")])
        self.image("amd_new.iso", packages=[("linux-image-6.1.0-18-amd64", "6.1.76-1"), ("python3.11", "3.11.2-6")])
        self.image("arm_new.iso", arch="arm64", packages=[("python3.11", "3.11.2-6+deb12u1")])
        self.image("arm_old.iso", arch="arm64", packages=[])
        for args in (("amd_old.iso", "amd_new.iso"), ("arm_old.iso", "arm_new.iso"), ("amd_new.iso", "arm_new.iso"),
                     ()):
            self.assertEqual(self.imgdelta(*args, "xlsx").returncode, 0)
        book = self.open()

        def widths(sheet, columns):
            return [book[sheet].column_dimensions[c].width for c in columns]

        # Each column as wide as its longest text plus two; CJK headers count double.
        self.assertEqual(widths(FULL, "ABCD"), [28, 10, 12, 18])
        self.assertEqual(widths(CHANGE, "ABCDEFGH"), [10, 28, 10, 6, 10, 12, 18, 6])
        self.assertEqual(widths(SAME, "ABCDE"), [28, 8, 10, 18, 12])
        reason = book[REASON]
        self.assertEqual(widths(REASON, "ABCDE"), [10, 28, 18, 13, 6])
        # The two-version row wraps at the top of its own row, tall enough for both lines.
        row = [r for r in range(3, 6) if reason.cell(r, 2).value == "python3.11"][0]
        self.assertEqual(sorted(reason.cell(row, 3).value.split("\n")), ["3.11.2-6", "3.11.2-6+deb12u1"])
        for column in range(1, 6):
            cell = reason.cell(row, column)
            self.assertEqual((cell.alignment.wrap_text, cell.alignment.vertical), (True, "top"), cell.coordinate)
            self.assertIsNone(cell.fill.fill_type)
        self.assertEqual(reason.row_dimensions[row].height, 30)
        other = next(r for r in range(3, 6) if r != row)
        self.assertFalse(reason.cell(other, 3).alignment.wrap_text)
        self.assertIsNone(reason.row_dimensions[other].height)
        self.assertTrue(styled(reason["A2"]) and styled(reason["A1"]))


class WorkbookFile(WorkbookTestCase):

    def test_name_rules(self):
        for value, expected in (("report", "report.xlsx"), ("report.xlsx", "report.xlsx"),
                                (".xlsx", ".xlsx.xlsx")):
            self.assertEqual(self.imgdelta("xlsx", IMGDELTA_XLSX_NAME=value).returncode, 0)
            self.assertTrue(os.path.isfile(os.path.join(self.scratch, expected)), value)

    def test_unreadable_workbook_is_kept_as_backup(self):
        for name in (WORKBOOK, WORKBOOK + ".bak"):
            with open(os.path.join(self.scratch, name), "w") as f:
                f.write("reviewer's precious notes, not a zip\n")
        proc = self.imgdelta("xlsx")
        self.assertEqual(proc.returncode, 0)
        self.assertIn("kept as %s.bak" % WORKBOOK, proc.stdout.splitlines()[-1])
        self.assertEqual(self.read_bytes(WORKBOOK + ".bak"), b"reviewer's precious notes, not a zip\n")
        self.assertEqual(self.open().sheetnames, [REASON])

    def test_hostile_workbook_files_are_refused(self):
        self.image("a.iso", packages=[("p", "1")])
        self.image("b.iso", packages=[("p", "2")])
        self.assertEqual(self.imgdelta("a.iso", "b.iso", "xlsx").returncode, 0)
        with zipfile.ZipFile(os.path.join(self.scratch, WORKBOOK)) as book:
            parts = [(info, book.read(info)) for info in book.infolist()]
        sheet = next(info.filename for info, _ in parts if info.filename.startswith("xl/worksheets/"))

        def rewrite(name, extra):
            with zipfile.ZipFile(os.path.join(self.scratch, name), "w", zipfile.ZIP_DEFLATED) as book:
                for info, content in parts:
                    book.writestr(info, extra.get(info.filename, content))
                for part, content in extra.items():
                    if part.startswith("xl/media/"):
                        book.writestr(part, content)

        # A sheet of 4 MiB in a few kilobytes; 130 parts of 1 MiB that each may compress well.
        rewrite("ratio.xlsx", {sheet: b"<worksheet><sheetData><row>" + b"<c/>" * (1 << 20) + b"</row></sheetData>"})
        rewrite("total.xlsx", {"xl/media/pad%d.bin" % i: bytes(1 << 20) for i in range(130)})
        os.mkfifo(os.path.join(self.scratch, "fifo.xlsx"))
        os.symlink("/dev/zero", os.path.join(self.scratch, "zero.xlsx"))
        for name, reason in (("ratio.xlsx", "would expand from"), ("total.xlsx", "would expand to more than"),
                             ("fifo.xlsx", "not a regular file"), ("zero.xlsx", "not a regular file")):
            before = self.read_bytes(name) if os.path.isfile(os.path.join(self.scratch, name)) else None
            for args in (["xlsx"], ["a.iso", "b.iso", "xlsx"]):
                proc = self.imgdelta(*args, IMGDELTA_XLSX_NAME=name)
                self.assertEqual(proc.returncode, 1, (name, args))
                self.assertEqual(len(proc.stdout.splitlines()), 1, proc.stdout)
                self.assertTrue(proc.stdout.startswith("open %s failed. e: " % name), proc.stdout)
                self.assertIn(reason, proc.stdout)
            self.assertFalse(os.path.exists(os.path.join(self.scratch, name + ".bak")), name)
            if before is not None:
                self.assertEqual(self.read_bytes(name), before)
        self.assertTrue(os.path.islink(os.path.join(self.scratch, "zero.xlsx")))

    def test_failed_save(self):
        proc = self.imgdelta("xlsx", IMGDELTA_XLSX_NAME="no/such/dir/book")
        self.assertEqual(proc.returncode, 1)
        self.assertTrue(proc.stdout.splitlines()[-1].startswith("save no/such/dir/book.xlsx failed. e: "),
                        proc.stdout)


if __name__ == "__main__":
    unittest.main()


class RenameSheet(WorkbookTestCase):

    HEADERS = ["旧包名", "旧版本", "新包名", "新版本", "源码包", "关联方式", "版本变化"]
    PAIRS = [["libbar2", "2.0", "libbar2t64", "1.5", "bar", "Provides/Replaces", "Downgrade"],
             ["libicu72", "72.1-3", "libicu76", "76.1-4", "icu", "同源+soname变更", "Upgrade"],
             ["libssl3", "3.0.11-1", "libssl3t64", "3.3.1-1", "openssl", "Provides/Replaces/Breaks", "Upgrade"]]

    def setUp(self):
        super().setUp()
        self.image("old.iso", status=RENAME_OLD)
        self.image("new.iso", status=RENAME_NEW)
        self.image("arm_old.iso", arch="arm64", status=RENAME_OLD)
        self.image("arm_new.iso", arch="arm64", status=RENAME_OLD.replace("libfoo1", "libfoo9"))

    def test_renames_get_a_sheet_remarks_and_one_reviewed_reason(self):
        proc = self.imgdelta("old.iso", "new.iso", "xlsx", env=self.root_env())
        self.assertEqual((proc.stdout, proc.returncode),
                         ("%s amd64 finish\n%s amd64 finish\n" % (CHANGE, RENAME), 0))
        proc = self.imgdelta("arm_old.iso", "arm_new.iso", "xlsx", env=self.root_env())
        self.assertEqual(proc.returncode, 0, proc.stdout)
        book = self.open()
        self.assertEqual(values(book[RENAME]), [
            [RENAME], ["amd64", "", "", "", "", "", "", "arm64"], self.HEADERS * 2,
            self.PAIRS[0] + ["libfoo1", "1.0", "libfoo9", "1.0", "foo", "同源+soname变更"],
            self.PAIRS[1], self.PAIRS[2]])
        self.assertIn("H2:N2", [str(r) for r in book[RENAME].merged_cells.ranges])
        amd64 = book[CHANGE].iter_rows(min_row=4, max_col=6, values_only=True)
        remarks = {row[1]: row[5] for row in amd64 if row[5]}
        self.assertEqual(remarks, {"libbar2t64": "由 libbar2 重命名", "libicu76": "由 libicu72 重命名",
                                   "libssl3t64": "由 libssl3 重命名", "libbar2": "重命名为 libbar2t64",
                                   "libicu72": "重命名为 libicu76", "libssl3": "重命名为 libssl3t64"})
        self.assertEqual(values(book[CHANGE])[2][:6], ["变更类型", "包名", "版本", "源码包", "大小变动(KB)", "备注"])

        # A reason written on the removal of libicu72 before renames were paired.
        path = os.path.join(self.scratch, WORKBOOK)
        self.imgdelta("xlsx")
        book = self.open()
        book[REASON].append(["Delete", "libicu72", "72.1-3", "amd64", "icu moved on"])
        book.save(path)
        proc = self.imgdelta("xlsx")
        self.assertEqual((proc.stdout, proc.returncode), ("%s finish\n" % REASON, 0))
        rows = values(self.open()[REASON])[2:]
        self.assertEqual(rows, [
            ["Add", "libfoo2", "2.0", "amd64"], ["Add", "libfoo3", "3.0", "amd64"],
            ["Add", "openssl-provider-legacy", "3.3.1-1", "amd64"], ["Delete", "libfoo1", "1.0", "amd64"],
            ["Rename", "libbar2 -> libbar2t64", "2.0 -> 1.5", "amd64"],
            ["Rename", "libfoo1 -> libfoo9", "1.0 -> 1.0", "arm64"],
            ["Rename", "libicu72 -> libicu76", "72.1-3 -> 76.1-4", "amd64", "icu moved on"],
            ["Rename", "libssl3 -> libssl3t64", "3.0.11-1 -> 3.3.1-1", "amd64"]])

        # The reviewer's rename reason outlives the next runs of both kinds.
        book = self.open()
        book[REASON]["E10"] = "time_t is 64 bits now"
        book.save(path)
        self.imgdelta("old.iso", "new.iso", "xlsx", env=self.root_env())
        self.imgdelta("xlsx")
        rows = values(self.open()[REASON])[2:]
        self.assertEqual(rows[6:], [["Rename", "libicu72 -> libicu76", "72.1-3 -> 76.1-4", "amd64", "icu moved on"],
                                    ["Rename", "libssl3 -> libssl3t64", "3.0.11-1 -> 3.3.1-1", "amd64",
                                     "time_t is 64 bits now"]])

        # Without source names nothing pairs: the architecture's renames are cleared.
        self.image("plain_old.iso", packages=[("libssl3", "1")])
        self.image("plain_new.iso", packages=[("libssl3t64", "2")])
        proc = self.imgdelta("plain_old.iso", "plain_new.iso", "xlsx")
        self.assertEqual(proc.stdout, "%s amd64 finish\n%s amd64 finish\n" % (CHANGE, RENAME))
        self.assertEqual(values(self.open()[RENAME])[3][:8], ["", "", "", "", "", "", "", "libfoo1"])
