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
