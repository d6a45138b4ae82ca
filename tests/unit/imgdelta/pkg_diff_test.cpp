/*
 * Tests the comparison of an old and a new package map. sizeChange reports an installed-size
 * difference, and isoPkgDiff sorts packages into the kinds changeKinds lists. Each entry holds a
 * version text, the source (the new one for upgrades) and a size text.
 */
#include "imgdelta/pkg_diff.h"

#include <gtest/gtest.h>

// Only plain integers with an optional sign are subtracted, new minus old, so "+5" to "-5" gives
// -10. Anything else, including empty text, a comma, a lone "-" or a number too large, gives the
// text "new - old".
TEST(SizeChange, SubtractsWholeNumbersAndOtherwiseShowsBoth) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"100", "150", "50"}, {"150", "100", "-50"}, {"7", "7", "0"},
      {"+5", "-5", "-10"},  {"", "", " - "},       {"1000", "1,234", "1,234 - 1000"},
      {"10", "", " - 10"},  {"-", "1", "1 - -"},   {"99999999999999999999", "1", "1 - 99999999999999999999"},
  };
  for (const auto& [oldSize, newSize, expected] : cases) {
    EXPECT_EQ(sizeChange(oldSize, newSize), expected);
  }
}

TEST(IsoPkgDiff, ClassifiesEveryKind) {
  // same differs only in size, and spelled only in how its version is written ("1.0" against
  // "1.00"), so neither is listed. The two empty sizes of down give " - ".
  PkgMap oldMap = {{"up", {"s", "1.0", "100"}},    {"down", {"d", "2.0", ""}}, {"same", {"x", "1.0", "1"}},
                   {"spelled", {"y", "1.0", "1"}}, {"gone", {"g", "3", ""}},   {"app:QZPkg", {"", "1", ""}}};
  PkgMap newMap = {{"up", {"s2", "1.1", "150"}},    {"down", {"d", "1.9", ""}},  {"same", {"x", "1.0", "5"}},
                   {"spelled", {"y", "1.00", "1"}}, {"added", {"a", "4", "10"}}, {"app:QZPkg", {"", "2", ""}}};
  auto changes = isoPkgDiff(oldMap, newMap);
  EXPECT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes["Add"], (std::map<std::string, ChangeEntry>{{"added", {"4", "a", "10"}}}));
  EXPECT_EQ(changes["Delete"], (std::map<std::string, ChangeEntry>{{"gone", {"3", "g", "-"}}}));
  EXPECT_EQ(changes["Downgrade"], (std::map<std::string, ChangeEntry>{{"down", {"2.0 -> 1.9", "d", " - "}}}));
  EXPECT_EQ(changes["Upgrade"], (std::map<std::string, ChangeEntry>{{"up", {"1.0 -> 1.1", "s2", "50"}},
                                                                    {"app:QZPkg", {"1 -> 2", "", " - "}}}));
  auto none = isoPkgDiff(oldMap, oldMap);
  for (const auto& kind : changeKinds()) {
    EXPECT_TRUE(none[kind].empty()) << kind;
  }
}
