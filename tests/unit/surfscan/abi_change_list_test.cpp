/*
 * Tests abiChangeListChecks, which turns a list text into one check per line of the form "Upgrade
 * name old arrow new". A line counts only if it splits at single blanks into exactly five words.
 * The tests also pin that file order and duplicates survive, and that one trailing carriage return
 * is removed from each line.
 */
#include "surfscan/abi_change_list.h"

#include <gtest/gtest.h>

namespace {

// One input line and whether it must yield exactly one check.
struct Case {
  const char* line;
  bool checked;
};

TEST(AbiChangeList, OnlyFiveWordUpgradeLinesSplitAtSingleBlanksCount) {
  const Case cases[] = {
      {"Upgrade libfoo1 1.0-1 -> 1.1-1", true},
      {"Upgrade libfoo1 1.0-1 => 1.1-1", true},    // the arrow word is not checked
      {"Upgrade  libfoo1 1.0-1 -> 1.1-1", false},  // doubled blank: an empty sixth word
      {"Upgrade libfoo1 1.0-1 -> 1.1-1 ", false},  // trailing blank: no trimming
      {" Upgrade libfoo1 1.0-1 -> 1.1-1", false},
      {"Upgrade\tlibfoo1 1.0-1 -> 1.1-1", false},  // a tab is no separator
      {"upgrade libfoo1 1.0-1 -> 1.1-1", false},   // case-sensitive
      {"Install bar 2.0", false},
      {"Remove libfoo1 1.0-1 -> 1.1-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(abiChangeListChecks(c.line).size(), c.checked ? 1U : 0U) << c.line;
  }
}

TEST(AbiChangeList, KeepsFileOrderAndDuplicatesWithoutTheCarriageReturnOfCrlfLines) {
  // The empty CRLF line and the three-word "Install x 1" give no checks, so only the three Upgrade
  // lines remain. The repeated b:amd64 line is kept as a third check.
  const auto checks = abiChangeListChecks(
      "Upgrade b:amd64 1:2.0 -> 1:2.1\r\n\r\nInstall x 1\n"
      "Upgrade a 1.0 -> 1.1\r\r\nUpgrade b:amd64 1:2.0 -> 1:2.1\r\n");
  ASSERT_EQ(checks.size(), 3U);
  EXPECT_EQ(checks[0].name, "b:amd64");
  EXPECT_EQ(checks[0].oldVersion, "1:2.0");
  EXPECT_EQ(checks[0].newVersion, "1:2.1");
  EXPECT_EQ(checks[1].name, "a");
  EXPECT_EQ(checks[1].newVersion, "1.1\r");  // only one carriage return goes
  EXPECT_EQ(checks[2].name, "b:amd64");
}

TEST(AbiChangeList, EmptyListChecksNothing) { EXPECT_TRUE(abiChangeListChecks("").empty()); }

}  // namespace
