// String helpers on Debian version strings and command output.
#include "surfscan/version_strings.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionStrings, Helpers) {
  struct Case {
    std::string (*helper)(const std::string&, const std::string&);
    const char* text;
    const char* sep;
    const char* expected;
  };
  // secondField keeps the text after the first separator with blanks trimmed, or the whole text if
  // there is no separator. splitStrBefore keeps the trimmed text before the first separator.
  // splitStrBeforeAll cuts at the last separator and trims nothing, so " 1.0-rc1" keeps its space.
  const Case cases[] = {
      {secondField, "a b c", " ", "b"},
      {secondField, "x:  y  ", ":", "y"},
      {secondField, "\ta:\tb\t", ":", "\tb\t"},  // only blanks are trimmed
      {secondField, "abc", " ", "abc"},
      {splitStrBefore, "abc", " ", "abc"},
      {splitStrBefore, "  old new", "new", "old"},
      {splitStrBeforeAll, "a-b-c", "-", "a-b"},
      {splitStrBeforeAll, " 1.0-rc1-3", "-", " 1.0-rc1"},
      {splitStrBeforeAll, "1.5", "-", "1.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.helper(c.text, c.sep), c.expected) << c.text << " / " << c.sep;
  }
  // The part up to the first colon goes, and a second colon also cuts off what follows it, so
  // 1:2:3-1 gives 2.
  EXPECT_EQ(removeVersionPrefix("1:2:3-1"), "2");
  EXPECT_EQ(removeVersionPrefix("1:2.30-1"), "2.30-1");
  EXPECT_EQ(removeVersionPrefix("1.5"), "1.5");
}

}  // namespace
