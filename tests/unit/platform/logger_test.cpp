#include "platform/logger.h"

#include <gtest/gtest.h>
#include <regex>

namespace platform {
namespace {

TEST(Logger, PrefixesLocalDateAndTimeAndEndsWithOneLineFeed) {
  const std::regex stamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"open x: No such file or directory", "open x: No such file or directory\n"},
      {"already ended\n", "already ended\n"},
      {"two\nlines", "two\nlines\n"},
      {"", "\n"},
      {"blank line after\n\n", "blank line after\n\n"},
  };
  for (const auto& [message, tail] : cases) {
    std::string line = formatLogLine(message);
    EXPECT_TRUE(std::regex_search(line, stamp)) << line;
    ASSERT_GE(line.size(), 20u);
    EXPECT_EQ(line.substr(20), tail);
  }
}

TEST(Logger, WritesTheLineToStandardError) {
  ::testing::internal::CaptureStderr();
  logLine("something failed");
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(written, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} something failed\n)")))
      << written;
}

}  // namespace
}  // namespace platform
