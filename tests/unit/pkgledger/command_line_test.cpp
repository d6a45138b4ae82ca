#include "pkgledger/command_line.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(SplitListLines, KeepsEverythingButTrailingLineFeeds) {
  const struct {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"\n\n\n", {""}},
      {"libfoo", {"libfoo"}},
      {"libfoo\nbar\n\n\n", {"libfoo", "bar"}},
      {"libfoo\n\nbar\n", {"libfoo", "", "bar"}},
      {"libfoo\r\nbar\r\n", {"libfoo\r", "bar\r"}},
      {"libfoo 1.0-1\n bar\n", {"libfoo 1.0-1", " bar"}},
      {"\nlibfoo", {"", "libfoo"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(splitListLines(c.content), c.lines) << "content: " << c.content;
  }
}

TEST(ReadListFile, NamesTheFileItCannotRead) {
  // A device or a directory is refused at once; reading it would never end or fail.
  for (const std::string path : {"/nonexistent/list.txt", "/dev/zero", "/"}) {
    const auto lines = readListFile(path);
    ASSERT_FALSE(lines) << path;
    EXPECT_NE(lines.error().message.find(path), std::string::npos) << lines.error().message;
  }
}

}  // namespace
