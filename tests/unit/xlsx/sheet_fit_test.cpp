#include "platform/xlsx/sheet_fit.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"
#include "xlsx_fixture.h"

namespace platform::xlsx {
namespace {

using testing::readEntry;

class SheetFitTest : public testing::ScratchTest {};

TEST_F(SheetFitTest, ColumnsFitTheirTextsAndLongRowsWrap) {
  Workbook book = Workbook::create();
  ASSERT_TRUE(book.addSheet("报告"));
  SheetFit fit;
  const std::string longLine(100, 'x');
  const std::string cells[][4] = {
      {"abc", "软件包名", "short", "one"},
      {"a", "b", longLine, "first line\nsecond line\nthird"},
  };
  fit.measure(0, "名");  // a header counts toward the width only
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 4; ++column) {
      const std::string& text = cells[row][column];
      ASSERT_TRUE(book.setCellText("报告", cellName(column, row + 3), text));
      fit.cell(column, row + 3, text);
    }
  }
  // Widest line plus room; wide characters count two; the cap holds the long line.
  EXPECT_EQ(fit.columnWidth(0), 5);
  EXPECT_EQ(fit.columnWidth(1), 10);
  EXPECT_EQ(fit.columnWidth(2), 60);
  EXPECT_EQ(fit.columnWidth(3), 13);
  ASSERT_TRUE(fit.apply(book, "报告", {2, true}));
  book.deleteSheet("Sheet1");  // the sheet's names follow it to tab 0
  ASSERT_TRUE(book.save(path("fit.xlsx")));

  const std::string sheet = readEntry(path("fit.xlsx"), "xl/worksheets/sheet2.xml");
  EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"5\" customWidth=\"1\"/>"
                       "<col min=\"2\" max=\"2\" width=\"10\" customWidth=\"1\"/>"
                       "<col min=\"3\" max=\"3\" width=\"60\" customWidth=\"1\"/>"
                       "<col min=\"4\" max=\"4\" width=\"13\" customWidth=\"1\"/>"),
            std::string::npos)
      << sheet;
  // Row 3 fits on one line each; row 4 needs two lines for the long text and
  // three for the multi-line one, so all of it wraps, three lines tall.
  EXPECT_NE(sheet.find("<row r=\"3\"><c r=\"A3\" t=\"s\">"), std::string::npos) << sheet;
  const std::size_t row4 = sheet.find("<row r=\"4\" ht=\"45\">");
  ASSERT_NE(row4, std::string::npos) << sheet;
  const std::string wrappedStyle = sheet.substr(sheet.find(" s=\"", row4), 6);
  for (const char* cell : {"A4", "B4", "C4", "D4"}) {
    EXPECT_NE(sheet.find(std::string("<c r=\"") + cell + "\" t=\"s\"" + wrappedStyle), std::string::npos)
        << cell << sheet;
  }
  const std::string styles = readEntry(path("fit.xlsx"), "xl/styles.xml");
  EXPECT_NE(styles.find("<alignment vertical=\"top\" wrapText=\"1\"/>"), std::string::npos) << styles;

  EXPECT_NE(sheet.find("<pane ySplit=\"2\" topLeftCell=\"A3\""), std::string::npos);
  EXPECT_NE(sheet.find("<autoFilter ref=\"A2:D4\"/>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("orientation=\"landscape\" fitToWidth=\"1\" fitToHeight=\"0\""), std::string::npos);
  const std::string workbook = readEntry(path("fit.xlsx"), "xl/workbook.xml");
  EXPECT_NE(workbook.find("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">"
                          "'报告'!$A$2:$D$4</definedName>"),
            std::string::npos)
      << workbook;
  EXPECT_NE(workbook.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'报告'!$1:$2</definedName>"),
            std::string::npos)
      << workbook;
}

TEST(SheetFit, ALinkedTextWidensItsColumnToOneLineAndNeverWraps) {
  // A linked text is shown on one line: its column takes it whole, to a wider cap.
  SheetFit fit;
  fit.cell(0, 3, std::string(30, 'x'));
  fit.linkedCell(0, 4, "新增函数符号:30个;删除函数符号:64个;新增变量符号:1个;删除变量符号:1个;其他变动:2个;");
  fit.linkedCell(1, 3, std::string(200, 'y'));
  fit.linkedCell(2, 3, "short");
  fit.cell(2, 4, std::string(100, 'z'));
  EXPECT_EQ(fit.columnWidth(0), 85);
  EXPECT_EQ(fit.columnWidth(1), 120);
  EXPECT_EQ(fit.columnWidth(2), 60);
  Workbook book = Workbook::create();
  ASSERT_TRUE(fit.apply(book, "Sheet1", {}));
}

TEST(SheetFit, TextsTallerThanARowSplitIntoRowSizedPiecesAtLineEnds) {
  // A row shows 27 lines of a full-width column (58 characters of room).
  std::string sixty;
  for (int line = 0; line < 60; ++line) {
    sixty += (line > 0 ? "\n" : "") + std::to_string(line);
  }
  const std::string wide(200, 'w');  // four lines when wrapped
  const struct {
    std::string text;
    std::vector<std::size_t> pieceLines;
  } cases[] = {
      {"", {1}},
      {"one\ntwo\n", {3}},
      {sixty, {27, 27, 6}},
      {wide + "\n" + sixty, {24, 27, 10}},
      {std::string(2000, 'x'), {1}},  // one line too long for any row stays whole
  };
  for (const auto& [text, pieceLines] : cases) {
    const std::vector<std::string> pieces = rowSizedPieces(text);
    std::vector<std::size_t> lines;
    for (const std::string& piece : pieces) {
      lines.push_back(static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n')) + 1);
    }
    EXPECT_EQ(lines, pieceLines) << text.substr(0, 20);
    EXPECT_EQ(join(pieces, "\n"), text);
  }
}

TEST_F(SheetFitTest, ASheetWithoutHeadersIsNeitherFrozenNorFiltered) {
  Workbook book = Workbook::create();
  SheetFit fit;
  ASSERT_TRUE(book.setCellText("Sheet1", "A1", "it's"));
  fit.cell(0, 1, "it's");
  ASSERT_TRUE(fit.apply(book, "Sheet1", {}));
  // A second layout replaces the first; a quote in a sheet name is doubled.
  ASSERT_TRUE(book.addSheet("it's"));
  ASSERT_TRUE(fit.apply(book, "it's", {1, true}));
  ASSERT_TRUE(fit.apply(book, "it's", {1, true}));
  ASSERT_TRUE(book.save(path("plain.xlsx")));

  const std::string sheet = readEntry(path("plain.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_EQ(sheet.find("pane"), std::string::npos);
  EXPECT_EQ(sheet.find("autoFilter"), std::string::npos);
  EXPECT_NE(sheet.find("orientation=\"landscape\""), std::string::npos);
  const std::string workbook = readEntry(path("plain.xlsx"), "xl/workbook.xml");
  EXPECT_EQ(workbook.find("localSheetId=\"0\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find(">'it''s'!$A$1:$A$1</definedName>"), std::string::npos) << workbook;
  EXPECT_EQ(workbook.find("Print_Titles"), workbook.rfind("Print_Titles"));

  EXPECT_FALSE(fit.apply(book, "absent", {}));
  EXPECT_FALSE(book.freezeRows("it's", -1));
  EXPECT_FALSE(book.setAutoFilter("it's", "A2:"));
}

}  // namespace
}  // namespace platform::xlsx
