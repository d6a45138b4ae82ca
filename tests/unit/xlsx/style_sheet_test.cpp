/*
 * Checks that StyleSheet::addStyle returns a cell-format index and reuses an equal format already
 * in the sheet instead of appending a copy. That holds whether the format came from an earlier
 * serialize or from another program. A reuse leaves dirty() false, so the reopened styles part
 * need not be rewritten. The second test offers formats that each differ from kHeader in one
 * detail, and every one of them must be passed over.
 */
#include "platform/xlsx/style_sheet.h"

#include <gtest/gtest.h>

namespace platform::xlsx {
namespace {

// A solid fill colour with centred text.
const CellStyle kHeader{"FF7F24", HorizontalAlignment::Center};
// No fill, with top alignment and wrapping.
const CellStyle kWrapTop{"", HorizontalAlignment::General, VerticalAlignment::Top, true};

// Counts "<xf " openings in both cellStyleXfs and cellXfs.
int formatCount(const std::string& xml) {
  int count = 0;
  for (size_t at = xml.find("<xf "); at != std::string::npos; at = xml.find("<xf ", at + 1)) {
    ++count;
  }
  return count;
}

TEST(StyleSheet, ReusesAnIdenticalFormatOfAnEarlierSave) {
  StyleSheet styles = StyleSheet::empty();
  int header = styles.addStyle(kHeader);
  int wrap = styles.addStyle(kWrapTop);
  EXPECT_NE(header, wrap);
  std::string saved = styles.serialize();
  EXPECT_NE(saved.find("<alignment vertical=\"top\" wrapText=\"1\"/>"), std::string::npos) << saved;

  // Twenty runs on the saved file: each one opens it and asks for both formats again.
  for (int run = 0; run < 20; ++run) {
    auto reopened = StyleSheet::parse(saved, "xl/styles.xml");
    ASSERT_TRUE(reopened) << reopened.error().message;
    // The same indexes come back after each parse, so every run finds its formats instead of
    // adding new ones.
    EXPECT_EQ(reopened->addStyle(kHeader), header);
    EXPECT_EQ(reopened->addStyle(kWrapTop), wrap);
    EXPECT_FALSE(reopened->dirty());
    saved = reopened->serialize();
  }
  // Had both formats been appended on every run, twenty runs would leave 4 + 40.
  EXPECT_EQ(formatCount(saved), 1 + 1 + 2) << saved;  // the style parent, the default and ours
}

// Among the cell formats below, index 1 has a bold font, 2 a theme fill, 3 an indent, 4 a
// protection and 5 applyFill="0". Only index 6, whose extra attributes all state defaults, equals
// kHeader.
TEST(StyleSheet, MatchesFormatsAsOtherProgramsWriteThemAndNothingLess) {
  // Formats as a spreadsheet program rewrites them: explicit defaults, apply
  // flags, a lower-case colour and a background colour.
  std::string xml =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<fonts count=\"2\"><font/><font><b/></font></fonts>"
      "<fills count=\"4\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"ffff7f24\"/><bgColor rgb=\"FF000000\"/>"
      "</patternFill></fill>"
      "<fill><patternFill patternType=\"solid\"><fgColor theme=\"4\" rgb=\"FFFF7F24\"/></patternFill></fill></fills>"
      "<borders count=\"1\"><border/></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
      "<cellXfs count=\"7\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
      "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\"><alignment horizontal=\"center\"/></xf>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"3\" borderId=\"0\" xfId=\"0\"><alignment horizontal=\"center\"/></xf>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\"><alignment horizontal=\"center\" "
      "indent=\"1\"/></xf>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\"><alignment horizontal=\"center\"/>"
      "<protection locked=\"0\"/></xf>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"0\">"
      "<alignment horizontal=\"center\"/></xf>"
      "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\" applyAlignment=\"true\" "
      "quotePrefix=\"0\" pivotButton=\"false\"><alignment horizontal=\"center\" vertical=\"bottom\" "
      "wrapText=\"0\"/></xf></cellXfs></styleSheet>";
  auto styles = StyleSheet::parse(xml, "xl/styles.xml");
  ASSERT_TRUE(styles) << styles.error().message;
  // Bold font, a theme colour, an indent, a protection and a fill not applied all
  // show differently.
  EXPECT_EQ(styles->addStyle(kHeader), 6);
  // An empty style is the default format at index 0, so nothing is added.
  EXPECT_EQ(styles->addStyle({}), 0);
  EXPECT_FALSE(styles->dirty());
  // A new format takes the solid fill that is there already.
  EXPECT_EQ(styles->addStyle({"FF7F24", HorizontalAlignment::Left}), 7);
  std::string saved = styles->serialize();
  // The new format is written with both apply flags as 1 and points at the existing fill 2.
  EXPECT_NE(saved.find("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFill=\"1\" "
                       "applyAlignment=\"1\"><alignment horizontal=\"left\"/></xf>"),
            std::string::npos)
      << saved;
  // Fill 2 still matches despite its lower-case colour and background colour, so no fill is added
  // and the count stays 4.
  EXPECT_NE(saved.find("<fills count=\"4\">"), std::string::npos) << saved;
}

}  // namespace
}  // namespace platform::xlsx
