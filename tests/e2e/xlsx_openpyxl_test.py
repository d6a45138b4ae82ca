"""The workbook layer against an independent reader and writer: openpyxl reads
what xlsx_tool writes, and workbooks openpyxl made survive a round trip."""

import os
import struct
import unittest
import warnings
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Font, PatternFill
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation

from support import ScratchTestCase

TOOL = os.environ.get("KIT_XLSX_TOOL", "")


def raw_entries(path):
    """Returns {name: (crc, method, compressed bytes)} read straight from the archive."""
    entries = {}
    with open(path, "rb") as handle, zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            handle.seek(info.header_offset)
            header = handle.read(30)
            name_length, extra_length = struct.unpack("<HH", header[26:30])
            handle.seek(info.header_offset + 30 + name_length + extra_length)
            entries[info.filename] = (info.CRC, info.compress_type, handle.read(info.compress_size))
    return entries


def load_quietly(test, path):
    """Loads a workbook with openpyxl and fails the test on any warning it gives."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    test.assertEqual([str(w.message) for w in caught], [])
    return book


class XlsxOpenpyxlTest(ScratchTestCase):

    def tool(self, *commands):
        """Runs the commands (tuples of fields) through xlsx_tool and returns its lines."""
        script = "".join("\t".join(field.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
                                   for field in command) + "\n" for command in commands)
        result = self.run([TOOL], input=script)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(commands), result.stdout)
        return lines

    def test_openpyxl_reads_what_we_write(self):
        out = os.path.join(self.scratch, "out.xlsx")
        api = "日构建对比基线源码API变动情况-AMD64"
        reason = "新增／删除软件原因备注"
        lines = self.tool(
            ("create",), ("add", api), ("add", reason), ("delete", "Sheet1"),
            ("style", "header", "FF7F24", "center"),
            ("set", api, "A1", api), ("merge", api, "A1:C1"), ("merge", api, "A1:F1"),
            ("apply", api, "A1", "F1", "header"),
            *[("set", api, col + "2", text) for col, text in zip("ABCDEF", ["源码包名", "版本变动", "内部变动详情",
                                                                          "外部变动详情", "责任田", "说明"])],
            ("apply", api, "A2", "F2", "header"),
            *[("width", api, col, "20") for col in "ABCDEF"],
            ("set", api, "A3", "foo"), ("set", api, "B3", "1.0-1 --> 1.1-1"),
            ("set", api, "C3", "新增接口:2;修改接口:0;删除接口:0"),
            ("link", api, "C3", "http://reports.example/base/api/foo.txt"),
            ("set", api, "AB3", "beyond Z"), ("set", reason, "C3", "1.0\n1.1"),
            ("set", reason, "E3", "  reviewer's note  "),
            ("save", out))
        self.assertNotIn("error", "\n".join(lines))

        book = load_quietly(self, out)
        self.assertEqual(book.sheetnames, [api, reason])
        sheet = book[api]
        self.assertEqual(sheet["A1"].value, api)
        self.assertEqual([str(r) for r in sheet.merged_cells.ranges], ["A1:F1"])
        # openpyxl gives the covered cells of a merge no style of their own, so F1 is not asked.
        for cell in ("A1", "A2", "F2"):
            self.assertEqual(sheet[cell].fill.patternType, "solid", cell)
            self.assertEqual(sheet[cell].fill.fgColor.rgb, "FFFF7F24", cell)
            self.assertEqual(sheet[cell].alignment.horizontal, "center", cell)
        self.assertEqual([sheet.cell(2, c).value for c in range(1, 7)],
                         ["源码包名", "版本变动", "内部变动详情", "外部变动详情", "责任田", "说明"])
        for col in "ABCDEF":
            self.assertEqual(sheet.column_dimensions[col].width, 20, col)
        self.assertEqual(sheet["B3"].value, "1.0-1 --> 1.1-1")
        self.assertEqual(sheet["C3"].hyperlink.target, "http://reports.example/base/api/foo.txt")
        self.assertEqual(sheet["AB3"].value, "beyond Z")
        self.assertIsNone(sheet["A3"].fill.fgColor.rgb if sheet["A3"].fill.patternType else None)
        self.assertEqual(book[reason]["C3"].value, "1.0\n1.1")
        self.assertEqual(book[reason]["E3"].value, "  reviewer's note  ")

    def test_openpyxl_workbook_reads_back_and_keeps_untouched_parts(self):
        source = os.path.join(self.scratch, "made-by-openpyxl.xlsx")
        book = openpyxl.Workbook()
        data = book.active
        data.title = "Data"
        data["A1"] = "名称"
        data["A1"].font = Font(bold=True)
        data["A1"].comment = Comment("a reviewer's comment", "someone")
        data["B1"] = 3.5
        data["B1"].fill = PatternFill("solid", fgColor="FF00FF00")
        data["C1"] = "=B1*2"
        data["D1"] = True
        data["A3"] = "merged"
        data.merge_cells("A3:B3")
        validation = DataValidation(type="list", formula1='"yes,no"')
        data.add_data_validation(validation)
        validation.add("E1:E5")
        data.column_dimensions["B"].width = 30
        book.create_sheet("Second")["A1"] = "second"
        third = book.create_sheet("Third")
        third["A1"] = "third"
        third["A2"] = "=LEN(A1)"
        book.defined_names.append(DefinedName("local_to_third", localSheetId=2, attr_text="Third!$A$1"))
        book.defined_names.append(DefinedName("points_at_second", attr_text="Second!$A$1"))
        book.active = 2
        book.save(source)

        out = os.path.join(self.scratch, "out.xlsx")
        lines = self.tool(
            ("open", source), ("names",),
            ("get", "Data", "A1"), ("get", "Data", "B1"), ("get", "Data", "D1"), ("get", "Data", "Z9"),
            ("get", "Second", "A1"),
            ("set", "Data", "F1", "新值"), ("delete", "Second"), ("add", "软件包变动列表"),
            ("set", "软件包变动列表", "A1", "软件包变动列表"), ("save", out))
        self.assertEqual(lines[:7], ["ok", "Data\tSecond\tThird", "value: 名称", "value: 3.5", "value: TRUE",
                                     "value: ", "value: second"])
        self.assertNotIn("error", "\n".join(lines))

        before, after = raw_entries(source), raw_entries(out)
        changed = {"[Content_Types].xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                   "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}
        untouched = [name for name in before if name not in changed and name != "xl/worksheets/sheet2.xml"]
        self.assertIn("xl/worksheets/sheet3.xml", untouched)
        self.assertTrue(any("comments" in name for name in untouched), untouched)
        for name in untouched:
            self.assertTrue(after.get(name) == before[name], name)
        # The deleted sheet's part name is free again and holds the new sheet.
        self.assertNotEqual(after["xl/worksheets/sheet2.xml"], before["xl/worksheets/sheet2.xml"])

        result = load_quietly(self, out)
        self.assertEqual(result.sheetnames, ["Data", "Third", "软件包变动列表"])
        data = result["Data"]
        self.assertTrue(data["A1"].font.b)
        self.assertEqual(data["A1"].comment.text, "a reviewer's comment")
        self.assertEqual(data["B1"].fill.fgColor.rgb, "FF00FF00")
        self.assertEqual(data["C1"].value, "=B1*2")
        self.assertEqual(data["F1"].value, "新值")
        self.assertEqual([str(r) for r in data.merged_cells.ranges], ["A3:B3"])
        self.assertEqual(len(data.data_validations.dataValidation), 1)
        self.assertEqual(data.column_dimensions["B"].width, 30)
        self.assertEqual(result["Third"]["A2"].value, "=LEN(A1)")
        self.assertEqual(result["软件包变动列表"]["A1"].value, "软件包变动列表")
        names = {name.name: name for name in result.defined_names.definedName}
        self.assertNotIn("points_at_second", names)
        self.assertEqual(names["local_to_third"].localSheetId, 1)
        self.assertEqual(result.active.title, "Third")


if __name__ == "__main__":
    unittest.main()
