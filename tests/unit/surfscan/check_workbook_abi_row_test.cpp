/*
 * Turns abidiff report text into symbol counts for a workbook row, and counts line feeds.
 * readSymbolNumbers adds up only heading lines, that is, a leading number, the change words and a
 * closing colon, over every object in the report. The summary lines that repeat those numbers are
 * not counted. A heading whose first word is not a number is reported on stdout as a parse error
 * and adds nothing. symbolNumbersText writes the four totals in a fixed order: added functions,
 * removed functions, added variables, removed variables.
 */
#include "surfscan/check_workbook_abi_row.h"

#include <gtest/gtest.h>

namespace {

// abidiff 2.2 on two objects without debug information, summary lines included.
const char* const kToolReport =
    "[Changed_binary] old/libfoo.so --- new/libfoo.so\n"
    "Functions changes summary: 0 Removed, 0 Changed, 0 Added function\n"
    "Function symbols changes summary: 2 Removed, 1 Added function symbols not referenced by debug info\n"
    "Variable symbols changes summary: 0 Removed, 1 Added variable symbol not referenced by debug info\n"
    "\n"
    "2 Removed function symbols not referenced by debug info:\n"
    "\n"
    "  [D] gone_a\n"
    "  [D] gone_b\n"
    "\n"
    "1 Added function symbol not referenced by debug info:\n"
    "\n"
    "  [A] fresh\n"
    "\n"
    "1 Added variable symbol not referenced by debug info:\n"
    "\n"
    "  [A] fresh_var\n";

TEST(CheckWorkbookAbiRow, AddsUpTheHeadingsOfEveryObject) {
  // Two copies of the report give 2×2 removed and 2×1 added function symbols, plus 2×1 added
  // variable symbols. The final bare heading adds 3 removed variable symbols. Had the summary
  // lines been counted too, each total would be doubled.
  const std::string twoObjects = std::string(kToolReport) + kToolReport +
                                 "[Changed_binary] a --- b\nthere is no changes.\n\n" +
                                 "3 Removed variable symbols not referenced by debug info:\n";
  const SymbolNumbers numbers = readSymbolNumbers(twoObjects);
  EXPECT_EQ(numbers.addedFunctions, 2);
  EXPECT_EQ(numbers.removedFunctions, 4);
  EXPECT_EQ(numbers.addedVariables, 2);
  EXPECT_EQ(numbers.removedVariables, 3);
  EXPECT_EQ(symbolNumbersText(numbers), "新增函数符号:2个;删除函数符号:4个;新增变量符号:2个;删除变量符号:3个;");
}

TEST(CheckWorkbookAbiRow, NoChangesTextCountsNothing) {
  // An object whose text says there are no changes has no headings, so all four counts stay zero.
  const SymbolNumbers numbers = readSymbolNumbers("[Changed_binary] a --- b\nthere is no changes.\n\n");
  EXPECT_EQ(numbers.addedFunctions + numbers.removedFunctions + numbers.addedVariables + numbers.removedVariables, 0);
}

TEST(CheckWorkbookAbiRow, HeadingWithoutLeadingNumberPrintsTheErrorAndAddsNothing) {
  testing::internal::CaptureStdout();
  const SymbolNumbers numbers = readSymbolNumbers(
      "  1 Added function symbol not referenced by debug info:\n"  // the text before the first blank is empty
      "many Removed function symbols not referenced by debug info:\n"
      "\t4\t Added variable symbol not referenced by debug info:\n"  // white space around the number is trimmed
      "5 Added function symbols not referenced by debug info\n");    // no colon: a summary, not a heading
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(numbers.addedFunctions, 0);
  EXPECT_EQ(numbers.removedFunctions, 0);
  EXPECT_EQ(numbers.addedVariables, 4);
  // Each line with a non-number first word prints one line on stdout, with the bad word quoted:
  // first the empty word from the line with leading blanks, then "many".
  EXPECT_EQ(printed, "parsing \"\": invalid syntax\nparsing \"many\": invalid syntax\n");
}

TEST(CheckWorkbookAbiRow, CountsLineFeedsNotLines) {
  // Only '\n' is counted. A last line with no line feed ("/b") adds nothing, and empty text gives
  // 0.
  EXPECT_EQ(countLineFeeds("/a\n/b\n/c\n"), 3);
  EXPECT_EQ(countLineFeeds("/a\n/b"), 1);
  EXPECT_EQ(countLineFeeds(""), 0);
}

}  // namespace
