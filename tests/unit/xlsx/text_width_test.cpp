#include "platform/xlsx/text_width.h"

#include <gtest/gtest.h>

namespace platform::xlsx {
namespace {

TEST(TextWidth, CountsWideCharactersTwiceAndTakesTheWidestLine) {
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"linux-image-6.1.0-18-amd64", 26},
      {"软件包变动列表", 14},
      {"大小变动(KB)", 12},
      {"ｆｕｌｌ", 8},      // fullwidth Latin letters
      {"한국어", 6},        // Hangul syllables
      {"𠀀", 2},            // an ideograph beyond the basic plane
      {"café", 4},          // a Latin letter with its accent is one
      {"1.0\n1.10\n1", 4},  // the widest line
      {"备注\nab", 4},
      {std::string("a\xff"
                   "b"),
       3},  // a byte that is not UTF-8 counts one
  };
  for (const auto& [text, width] : cases) {
    EXPECT_EQ(textWidth(text), width) << text;
  }
}

}  // namespace
}  // namespace platform::xlsx
