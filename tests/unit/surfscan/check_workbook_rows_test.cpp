// Cell texts of the check workbook rows.
#include "surfscan/check_workbook_rows.h"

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

// Every heading of the form "N Added or Removed function or variable symbols not referenced by
// debug info:" adds N, across all objects of the report. One added function per copy of
// kToolReport gives 2, two removed per copy give 4, and the appended heading alone gives the 3
// removed variables. The summary lines, which end without a colon, add nothing.
TEST(CheckWorkbookAbiRow, AddsUpTheHeadingsOfEveryObject) {
  const std::string twoObjects = std::string(kToolReport) + kToolReport +
                                 "[Changed_binary] a --- b\nthere is no changes.\n\n" +
                                 "3 Removed variable symbols not referenced by debug info:\n";
  const SymbolNumbers numbers = readSymbolNumbers(twoObjects);
  EXPECT_EQ(numbers.addedFunctions, 2);
  EXPECT_EQ(numbers.removedFunctions, 4);
  EXPECT_EQ(numbers.addedVariables, 2);
  EXPECT_EQ(numbers.removedVariables, 3);
  // The four symbol counts appear in this fixed order, each with its unit and a trailing
  // semicolon. The changed and other counts are left off here because they are zero.
  EXPECT_EQ(symbolNumbersText(numbers), "新增函数符号:2个;删除函数符号:4个;新增变量符号:2个;删除变量符号:3个;");
}

TEST(CheckWorkbookAbiRow, HeadingWithoutLeadingNumberPrintsTheErrorAndAddsNothing) {
  // Headings whose number does not parse are reported on standard output, one line each, and add
  // nothing. The number is the text before the first space, trimmed, so the leading spaces of the
  // first heading leave it empty, while the tabs around 4 are trimmed away.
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
  EXPECT_EQ(printed, "parsing \"\": invalid syntax\nparsing \"many\": invalid syntax\n");
}

// abidiff 2.2 on two objects with debug information (the sample world's libbar.so.2).
const char* const kDebugInfoReport =
    "[Changed_binary] old/libbar.so.2 --- new/libbar.so.2\n"
    "Functions changes summary: 0 Removed, 2 Changed, 1 Added functions\n"
    "Variables changes summary: 0 Removed, 0 Changed, 0 Added variable\n"
    "\n"
    "1 Added function:\n"
    "\n"
    "  [A] 'function long int bar_status(int)'    {bar_status}\n"
    "\n"
    "2 functions with some indirect sub-type change:\n"
    "\n"
    "  [C] 'function int bar_open(const char*)' at bar.c:6:1 has some indirect sub-type changes:\n"
    "    parameter 2 of type 'int' was added\n";

// The headings of a report with debug information, such as "1 Added function:", feed the same
// added and removed counts. "N functions with some indirect sub-type change:" and the changed
// variable headings feed the changed counts, and each ELF line adds one other change. Indented
// lines, lines with text after the colon and the non-numeric "x Added function:" are ignored, and
// nothing is printed for them.
TEST(CheckWorkbookAbiRow, DebugInfoHeadingsCountInTheSameNumbers) {
  const std::string report = std::string(kDebugInfoReport) + kToolReport +
                             "3 Removed functions:\n"
                             "1 Removed variable:\n"
                             "2 Added variables:\n"
                             "1 Changed variable:\n"
                             "4 Changed variables:\n"
                             "1 function with some indirect sub-type change:\n"
                             "  7 Added functions:\n"         // indented: no heading of the report
                             "8 Added functions: and more\n"  // not the whole line
                             "x Added function:\n"
                             "ELF SONAME changed\n"
                             "ELF architecture changed\n";
  testing::internal::CaptureStdout();
  const SymbolNumbers numbers = readSymbolNumbers(report);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Each sum lists its sources in order; here one added function comes from the debug heading and
  // one from the symbol heading of kToolReport.
  EXPECT_EQ(numbers.addedFunctions, 1 + 1);
  EXPECT_EQ(numbers.removedFunctions, 2 + 3);
  EXPECT_EQ(numbers.addedVariables, 1 + 2);
  EXPECT_EQ(numbers.removedVariables, 1);
  EXPECT_EQ(numbers.changedFunctions, 2 + 1);
  EXPECT_EQ(numbers.changedVariables, 1 + 4);
  EXPECT_EQ(numbers.otherChanges, 2);
  EXPECT_EQ(
      symbolNumbersText(numbers),
      "新增函数符号:2个;删除函数符号:5个;新增变量符号:3个;删除变量符号:1个;变动函数:3个;变动变量:5个;其他变动:2个;");
}

// A report lists a change when any count is non-zero; an object with no changes, or a summary line
// of zeros, lists none. The text adds the changed pair, both counts, as soon as either is
// non-zero, and the other count alone when it is non-zero.
TEST(CheckWorkbookAbiRow, AnyListedChangeIsAChange) {
  const struct {
    const char* report;
    bool change;
    const char* text;
  } cases[] = {
      {kDebugInfoReport, true,
       "新增函数符号:1个;删除函数符号:0个;新增变量符号:0个;删除变量符号:0个;变动函数:2个;变动变量:0个;"},
      {"1 Changed variable:\n", true,
       "新增函数符号:0个;删除函数符号:0个;新增变量符号:0个;删除变量符号:0个;变动函数:0个;变动变量:1个;"},
      {"ELF SONAME changed\n", true,
       "新增函数符号:0个;删除函数符号:0个;新增变量符号:0个;删除变量符号:0个;其他变动:1个;"},
      {"[Changed_binary] a --- b\nthere is no changes.\n\n", false, ""},
      {"Functions changes summary: 0 Removed, 0 Changed, 0 Added function\n", false, ""},
  };
  for (const auto& c : cases) {
    const SymbolNumbers numbers = readSymbolNumbers(c.report);
    EXPECT_EQ(listsChange(numbers), c.change) << c.report;
    if (c.change) {
      EXPECT_EQ(symbolNumbersText(numbers), c.text) << c.report;
    }
  }
}

// Each non-zero count of the four, in field order, is written with its label and unit, then the
// symbols-only mark when the last field is set. All are joined by semicolons with none at the end,
// so zero everywhere and no mark give an empty text.
TEST(CheckWorkbookAbiRow, NotesSumTheVerdicts) {
  const std::pair<AbiVerdicts, const char*> cases[] = {
      {{0, 0, 0, 0, false}, ""},
      {{0, 0, 0, 2, false}, "abidiff失败:2个"},
      {{1, 0, 0, 0, true}, "不兼容变动:1个;仅符号"},
      {{3, 2, 8, 1, true}, "不兼容变动:3个;SONAME变更:2个;私有符号删除:8个;abidiff失败:1个;仅符号"},
  };
  for (const auto& [verdicts, text] : cases) {
    EXPECT_EQ(abiNotesText(verdicts), text);
  }
}

// Each flag at the start of a line is counted where it belongs: two [Added_function] lines and one
// [Removed_variable] line go into the symbol counts. [Removed_private] and [Soname_changed] go
// into their own counts, and [Symbols_only] sets the mark. The [Symbols_file_removed] line leaves
// the removed function count at zero.
TEST(CheckWorkbookAbiRow, ReadsTheSymbolReportByItsFlags) {
  const SymbolsReport report = readSymbolsReport(
      "libc6 2.36-9 --> 2.41-12\n"
      "[Library] libm.so.6: /lib/x/libm.so.6 --- /usr/lib/x/libm.so.6\n"
      "[Added_function] libm.so.6 fmod@@GLIBC_2.38\n"
      "[Added_function] libm.so.6 exp10@@GLIBC_2.39\n"
      "[Removed_variable] libm.so.6 signgam@@GLIBC_2.2.5\n"
      "[Removed_private] libc.so.6 _dl_x@@GLIBC_PRIVATE\n"
      "[Symbols_file_removed] libm.so.6 fmod@GLIBC_2.2.5\n"
      "[Soname_changed] libbfd-2.40.so --> libbfd-2.44.so\n"
      "[Symbols_only] libm.so.6\n");
  EXPECT_EQ(symbolNumbersText(report.numbers), "新增函数符号:2个;删除函数符号:0个;新增变量符号:0个;删除变量符号:1个;");
  EXPECT_EQ(report.sonameChanges, 1);
  EXPECT_EQ(report.privateRemoved, 1);
  EXPECT_TRUE(report.symbolsOnly);
  // A report of only its version line leaves the symbols-only mark unset.
  EXPECT_FALSE(readSymbolsReport("libfoo1 1 --> 2\n").symbolsOnly);
}

TEST(CheckWorkbookAbiRow, CountsLineFeedsNotLines) {
  EXPECT_EQ(countLineFeeds("/a\n/b\n/c\n"), 3);
  // A last line without a line feed is not counted, so two lines give 1.
  EXPECT_EQ(countLineFeeds("/a\n/b"), 1);
  EXPECT_EQ(countLineFeeds(""), 0);
}

TEST(CheckWorkbookApiRow, CountsOnlyWholeFunctionFlagsAtLineStart) {
  const std::string report =
      "foo 1.0-1 --> 1.1-1\n"
      "\n\t--- CHECK CHANGE IN <include/foo.h> ---\n"
      "[Add_fun] : int foo_new(void)\n"
      "[Add_fun] : int foo_other(int)\n"
      "[Chg_export_fun] : int foo_get(int)\n"
      "[Del_struct] : struct foo_ctx\n"
      "\t\t[Add_fun] inside a continuation line\n"
      " [Del_fun] : indented, so not an entry\n"
      "[Add_funny] : another flag\n";
  EXPECT_EQ(apiChangeCounts(report, ""), "新增接口:2;修改接口:0;删除接口:0");
  EXPECT_EQ(apiChangeCounts(report, "_export"), "新增接口:0;修改接口:1;删除接口:0");
  EXPECT_EQ(countFlagLines("[Add_fun]", "[Add_fun]"), 1);
  EXPECT_EQ(countFlagLines("", "[Add_fun]"), 0);
}

// Beside the cases of the API row test, this table tries a package renamed in the new version. The
// old name and version are kept before the arrow, and the new name is dropped after it.
TEST(CheckWorkbookApiRow, VersionChangeComesFromTheFirstLine) {
  const struct {
    const char* content;
    const char* name;
    const char* expected;
  } cases[] = {
      {"foo 1.0-1 --> 1.1-1\n[Add_fun] : x\n", "foo", "1.0-1 --> 1.1-1"},
      {"bar 1:2.0 --> 1:2.1", "bar", "1:2.0 --> 1:2.1"},
      {"foo 1 --> foo 2\n", "foo", "1 --> "},  // up to a further "foo "
      {"libfoo 1 --> 2\n", "foo", "1 --> 2"},  // first occurrence, anywhere in the line
      {"unrelated first line\nfoo 1 --> 2\n", "foo", "unrelated first line"},
      {"libfoo1 1.0 --> libfoo1t64 2.0\n", "libfoo1t64", "libfoo1 1.0 --> 2.0"},  // a renamed package
      {"", "foo", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apiVersionChange(c.content, c.name), c.expected) << c.content;
  }
}

}  // namespace
