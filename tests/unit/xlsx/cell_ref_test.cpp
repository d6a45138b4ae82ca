/*
 * Checks conversions between zero-based column indexes, letter names and A1 cell names, plus the
 * CellRange helpers. Column names count in base 26 with no zero digit: Z is 25, AA is 26, and ZZ
 * is 26 + 676 − 1 = 701. Rows are one-based, and both axes stop at XFD and 1048576.
 */
#include "platform/xlsx/cell_ref.h"

#include <gtest/gtest.h>

#include "platform/xlsx/workbook.h"

namespace platform::xlsx {
namespace {

TEST(ColumnName, NamesColumnsBeyondZ) {
  const std::pair<int, const char*> cases[] = {{0, "A"},    {25, "Z"},    {26, "AA"},     {51, "AZ"}, {52, "BA"},
                                               {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}, {-1, ""}};
  for (auto [index, name] : cases) {
    EXPECT_EQ(columnName(index), name) << index;
    // A negative index names no column, so its empty name is not parsed back.
    if (index >= 0) {
      EXPECT_EQ(parseColumnName(name), index) << name;
    }
  }
  EXPECT_EQ(cellName(27, 3), "AB3");
}

TEST(CellName, ParsesValidNamesAndRefusesOthers) {
  EXPECT_EQ(parseCellName("B3"), (CellRef{1, 3}));
  EXPECT_EQ(parseCellName("aa10"), (CellRef{26, 10}));
  EXPECT_EQ(parseCellName("$C$7"), (CellRef{2, 7}));
  EXPECT_EQ(parseCellName("XFD1048576"), (CellRef{16383, 1048576}));
  // Refused: missing parts, row 0 or a leading zero, past either limit, four letters, trailing
  // text, a sign and a leading blank.
  for (const char* bad : {"", "A", "1", "A0", "A01", "XFE1", "A1048577", "AAAA1", "A1B", "1A", "A-1", " A1"}) {
    EXPECT_FALSE(parseCellName(bad).has_value()) << bad;
  }
}

TEST(CellRange, OrdersCornersAndDetectsOverlap) {
  // Corners given in any order are sorted into top-left and bottom-right.
  auto range = makeRange("F1", "A3");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->text(), "A1:F3");
  EXPECT_EQ(parseRange("C2")->text(), "C2");
  EXPECT_FALSE(parseRange("A1:").has_value());
  // Sharing the single cell C1 is enough to overlap.
  EXPECT_TRUE(parseRange("A1:C1")->overlaps(*parseRange("C1:D1")));
  EXPECT_FALSE(parseRange("A1:C1")->overlaps(*parseRange("D1:F1")));
  EXPECT_FALSE(parseRange("A1:C1")->overlaps(*parseRange("A2:C2")));
}

}  // namespace
}  // namespace platform::xlsx
