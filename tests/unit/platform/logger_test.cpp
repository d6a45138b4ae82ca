#include "platform/logger.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>

namespace platform {
namespace {

// Formats the expected prefix for one moment in the current time zone.
std::string stampAt(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  char text[32];
  std::size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S ", &local);
  return std::string(text, length);
}

// Tells whether text starts with the prefix of a moment between before and after.
bool hasStampBetween(const std::string& text, std::time_t before, std::time_t after) {
  for (std::time_t moment = before; moment <= after; ++moment) {
    if (text.rfind(stampAt(moment), 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(Logger, PrefixesLocalDateAndTimeAndEndsWithOneLineFeed) {
  // A zone far from UTC shows that the stamp is local time.
  const char* previous = getenv("TZ");
  std::string saved = previous ? previous : "";
  setenv("TZ", "XYZ-13", 1);
  tzset();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"open x: No such file or directory", "open x: No such file or directory\n"},
      {"already ended\n", "already ended\n"},
      {"two\nlines", "two\nlines\n"},
      {"", "\n"},
      {"blank line after\n\n", "blank line after\n\n"},
  };
  for (const auto& [message, tail] : cases) {
    std::time_t before = std::time(nullptr);
    std::string line = formatLogLine(message);
    std::time_t after = std::time(nullptr);
    EXPECT_TRUE(hasStampBetween(line, before, after)) << line;
    ASSERT_GE(line.size(), 20u);
    EXPECT_EQ(line.substr(20), tail);
  }
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Logger, WritesTheLineToStandardError) {
  std::time_t before = std::time(nullptr);
  ::testing::internal::CaptureStderr();
  logLine("something failed");
  std::string written = ::testing::internal::GetCapturedStderr();
  std::time_t after = std::time(nullptr);
  EXPECT_TRUE(hasStampBetween(written, before, after)) << written;
  EXPECT_EQ(written.substr(20), "something failed\n");
}

}  // namespace
}  // namespace platform
