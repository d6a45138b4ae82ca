/*
 * Tests the text of the three API change counts, each taken from flags at the start of report
 * lines, and the version change taken from the report's first line.
 */
#include "surfscan/check_workbook_api_row.h"

#include <gtest/gtest.h>

namespace {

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
  // Only the two unindented [Add_fun] lines count here: lines led by tabs or a blank, and
  // [Add_funny], are skipped. With "_export" the [Chg_export_fun] line counts as the one change
  // and the plain flags count nothing.
  EXPECT_EQ(apiChangeCounts(report, ""), "新增接口:2;修改接口:0;删除接口:0");
  EXPECT_EQ(apiChangeCounts(report, "_export"), "新增接口:0;修改接口:1;删除接口:0");
  EXPECT_EQ(countFlagLines("[Add_fun]", "[Add_fun]"), 1);
  EXPECT_EQ(countFlagLines("", "[Add_fun]"), 0);
}

TEST(CheckWorkbookApiRow, VersionChangeComesFromTheFirstLine) {
  const struct {
    const char* content;
    const char* name;
    const char* expected;
  } cases[] = {
      {"foo 1.0-1 --> 1.1-1\n[Add_fun] : x\n", "foo", "1.0-1 --> 1.1-1"},
      {"bar 1:2.0 --> 1:2.1", "bar", "1:2.0 --> 1:2.1"},
      {"foo 1 --> foo 2\n", "foo", "1 --> "},          // up to a further "foo "
      {"libfoo 1 --> 2\n", "foo", "1 --> 2"},          // first occurrence, anywhere in the line
      {"unrelated first line\nfoo 1 --> 2\n", "foo", "unrelated first line"},
      {"", "foo", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(apiVersionChange(c.content, c.name), c.expected) << c.content;
  }
}

}  // namespace
