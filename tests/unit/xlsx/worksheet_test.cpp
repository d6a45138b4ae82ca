#include "platform/xlsx/worksheet.h"

#include <gtest/gtest.h>

namespace platform::xlsx {
namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

TEST(Worksheet, RowHeightsAndTheLastRow) {
  auto sheet = Worksheet::parse("<worksheet xmlns=\"" + kMain +
                                    "\"><sheetData><row r=\"2\" ht=\"40\" customHeight=\"1\"><c r=\"A2\"/></row>"
                                    "<row r=\"9\" ht=\"20\"/></sheetData></worksheet>",
                                "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet) << sheet.error().message;
  // A row without cells (only a height) holds nothing.
  EXPECT_EQ(sheet->lastRow(), 2);
  sheet->setRowHeight(2, 30);
  sheet->setRowHeight(5, 45);
  std::string xml = sheet->serialize();
  EXPECT_NE(xml.find("<row r=\"2\" ht=\"30\"><c r=\"A2\"/></row><row r=\"5\" ht=\"45\"/><row r=\"9\" ht=\"20\"/>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(sheet->lastRow(), 2);
  EXPECT_EQ(Worksheet::empty(false).lastRow(), 0);
}

}  // namespace
}  // namespace platform::xlsx

namespace platform::xlsx {
namespace {

// Returns how often needle occurs in text.
int occurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Worksheet, FrozenRowsFilterAndPrintSetupGoWhereTheSchemaWantsThem) {
  // A foreign sheet: a pane of its own, a selection, a filter with criteria, printer settings.
  auto sheet =
      Worksheet::parse("<x:worksheet xmlns:x=\"" + kMain +
                           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                           "<x:sheetViews><x:sheetView workbookViewId=\"0\"><x:pane xSplit=\"1\" state=\"frozen\"/>"
                           "<x:selection pane=\"topRight\"/></x:sheetView></x:sheetViews><x:sheetData/>"
                           "<x:autoFilter ref=\"A1:B4\"><x:filterColumn colId=\"1\"/></x:autoFilter>"
                           "<x:mergeCells count=\"1\"><x:mergeCell ref=\"A1:F1\"/></x:mergeCells>"
                           "<x:pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0\" footer=\"0\"/>"
                           "<x:pageSetup paperSize=\"9\" r:id=\"rId1\"/></x:worksheet>",
                       "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet) << sheet.error().message;
  sheet->freezeRows(3);
  sheet->freezeRows(2);  // the later call wins
  sheet->setAutoFilter(*parseRange("A2:F9"));
  sheet->fitWidthOnLandscape();
  const std::string xml = sheet->serialize();

  EXPECT_NE(xml.find("<x:sheetView workbookViewId=\"0\"><x:pane ySplit=\"2\" topLeftCell=\"A3\" "
                     "activePane=\"bottomLeft\" state=\"frozen\"/><x:selection pane=\"bottomLeft\" "
                     "activeCell=\"A3\" sqref=\"A3\"/></x:sheetView>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(occurrences(xml, "<x:pane"), 1);
  // The old criteria counted columns of the old range: gone with it.
  EXPECT_NE(xml.find("<x:autoFilter ref=\"A2:F9\"/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("filterColumn"), std::string::npos);
  // sheetPr opens the sheet; the page setup keeps the printer's settings and follows the margins.
  EXPECT_NE(xml.find("\"><x:sheetPr><x:pageSetUpPr fitToPage=\"1\"/></x:sheetPr><x:dimension"), std::string::npos)
      << xml;
  EXPECT_NE(xml.find("footer=\"0\"/><x:pageSetup paperSize=\"9\" r:id=\"rId1\" orientation=\"landscape\" "
                     "fitToWidth=\"1\" fitToHeight=\"0\"/></x:worksheet>"),
            std::string::npos)
      << xml;
  EXPECT_LT(xml.find("<x:autoFilter"), xml.find("<x:mergeCells"));

  // No rows to freeze: the pane goes, and a sheet without views gets one.
  sheet->freezeRows(0);
  EXPECT_EQ(sheet->serialize().find("pane"), std::string::npos);
  auto bare = Worksheet::parse("<worksheet xmlns=\"" + kMain + "\"><sheetData/></worksheet>", "s.xml");
  ASSERT_TRUE(bare);
  bare->freezeRows(1);
  EXPECT_NE(bare->serialize().find("<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\""),
            std::string::npos);
}

}  // namespace
}  // namespace platform::xlsx
