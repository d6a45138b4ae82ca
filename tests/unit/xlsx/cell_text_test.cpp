/*
 * Checks the cell-text round trip. Tab, line feed and carriage return pass through, and other
 * control characters become _xHHHH_ escapes. A literal that already looks like an escape gets its
 * underscore escaped as _x005F_, so decoding gives it back. Invalid UTF-8 becomes U+FFFD, and
 * utf16Length counts UTF-16 code units.
 */
#include "platform/xlsx/cell_text.h"

#include <gtest/gtest.h>

namespace platform::xlsx {
namespace {

TEST(CellText, EscapesWhatXmlCannotHoldAndDecodesItBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"软件包变动列表", "软件包变动列表"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0bell\x07", 9), "nul_x0000_bell_x0007_"},
      {"literal _x0041_ stays", "literal _x005F_x0041_ stays"},
      {"_x12_ is no escape", "_x12_ is no escape"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(encodeCellText(text), encoded);
    EXPECT_EQ(decodeCellText(encoded), text);
  }
}

TEST(CellText, ReplacesInvalidUtf8) {
  EXPECT_EQ(encodeCellText("a\xff"
                           "b"),
            "a\xEF\xBF\xBD"
            "b");
  // Each byte of a cut-short or surrogate sequence becomes its own replacement character.
  EXPECT_EQ(encodeCellText("\xE8\xBD"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
  EXPECT_EQ(encodeCellText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_FALSE(isXmlSafeUtf8("a\x01"));
  EXPECT_FALSE(isXmlSafeUtf8("\xC0\xAF"));  // overlong
  EXPECT_TRUE(isXmlSafeUtf8("新增／删除"));
}

TEST(CellText, CountsUtf16Units) {
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("软件包"), 3u);
  EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);  // one emoji, a surrogate pair
}

}  // namespace
}  // namespace platform::xlsx
