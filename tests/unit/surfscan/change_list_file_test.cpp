#include "surfscan/change_list_file.h"

#include <gtest/gtest.h>

namespace {

// Both modes read lines through changeListEntry, so one table covers both.
TEST(ChangeListFile, ReadsUpgradeAndRenameLinesAtAnyWhiteSpace) {
  const ChangeListEntry foo{"libfoo1", "1.0-1", "libfoo1", "1.1-1"};
  const ChangeListEntry renamed{"libssl3", "3.0.11-1", "libssl3t64", "3.5.1-1"};
  struct Case {
    const char* line;
    std::optional<ChangeListEntry> entry;
  };
  const Case cases[] = {
      {"Upgrade libfoo1 1.0-1 -> 1.1-1", foo},
      {"Upgrade libfoo1 1.0-1 => 1.1-1", foo},  // the arrow of a four-word line is not checked
      {"Upgrade  libfoo1 1.0-1 -> 1.1-1", foo},
      {"Upgrade\tlibfoo1\t1.0-1\t->\t1.1-1", foo},
      {" Upgrade libfoo1 1.0-1 -> 1.1-1 \r", foo},
      {"Upgrade libfoo1\xc2\xa0"
       "1.0-1 -> 1.1-1",
       foo},  // a no-break space is white space too
      {"Upgrade libssl3 3.0.11-1 -> libssl3t64 3.5.1-1", renamed},
      {"Upgrade\tlibssl3 3.0.11-1\t->  libssl3t64 3.5.1-1", renamed},
      {"Upgrade libfoo1 1.0-1 -> libfoo1 1.1-1", foo},                   // same name twice: an ordinary line
      {"Upgrade libssl3 3.0.11-1 => libssl3t64 3.5.1-1", std::nullopt},  // six words need the arrow
      {"Upgrade libssl3 3.0.11-1 libssl3t64 -> 3.5.1-1", std::nullopt},
      {"upgrade libfoo1 1.0-1 -> 1.1-1", std::nullopt},
      {"Install bar 2.0", std::nullopt},
      {"Remove libfoo1 1.0-1 -> 1.1-1", std::nullopt},
      {"Upgrade libfoo1 1.0-1 ->", std::nullopt},
      {"Upgrade a 1 -> b 2 extra", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(changeListEntry(c.line), c.entry) << c.line;
  }
}

TEST(ChangeListFile, KeepsFileOrderAndDuplicatesOfCrlfLists) {
  const auto entries = changeListEntries(
      "Upgrade b:amd64 1:2.0 -> 1:2.1\r\n\r\nInstall x 1\n"
      "Upgrade a 1.0 -> a2 1.1\r\r\nUpgrade b:amd64 1:2.0 -> 1:2.1\r\n");
  const ChangeListEntry b{"b:amd64", "1:2.0", "b:amd64", "1:2.1"};
  EXPECT_EQ(entries, (std::vector<ChangeListEntry>{b, {"a", "1.0", "a2", "1.1"}, b}));
  EXPECT_TRUE(changeListEntries("").empty());
}

}  // namespace
