// Reading a file line by line in bounded chunks.
#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/temporary_directory.h"

namespace {

TEST(LineReader, LinesSplitAcrossChunksComeWholeAndTheUnterminatedPieceIsNoLine) {
  auto directory = platform::TemporaryDirectory::create("/tmp/line_reader_testXXXXXX");
  ASSERT_TRUE(directory);
  const std::string path = directory->path() + "/lines";
  const std::string longLine(1000, 'x');
  // The file holds an empty line, a line longer than most chunk sizes, bytes that are not UTF-8,
  // and a last piece without a line feed.
  std::ofstream(path, std::ios::binary) << "first\n\nthird line\n" << longLine << "\n\xff\xfe\nunterminated";
  const std::vector<std::string> expected = {"first", "", "third line", longLine, "\xff\xfe"};
  // The sizes range from one byte to well past the file size, including 999, 1000 and 1001 around
  // the long line. All of them must give the same lines and the same count.
  for (const std::size_t chunk : {1, 2, 3, 7, 999, 1000, 1001, 65536}) {
    std::vector<std::string> lines;
    const auto count = platform::forEachLine(
        path, [&](std::string_view line) { lines.emplace_back(line); }, chunk);
    ASSERT_TRUE(count) << chunk;
    EXPECT_EQ(*count, expected.size()) << chunk;
    EXPECT_EQ(lines, expected) << chunk;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "no line feed";
  // With no line feed the callback is never called and the count is 0. If the call fails, value_or
  // turns the result into 99 so the check fails.
  EXPECT_EQ(platform::forEachLine(path, [](std::string_view) { FAIL(); }).value_or(99), 0u);
  const auto missing = platform::forEachLine(path + ".missing", [](std::string_view) {});
  ASSERT_FALSE(missing);
  // A file that cannot be opened gives an error whose message names its path.
  EXPECT_NE(missing.error().message.find(path + ".missing"), std::string::npos);
}

}  // namespace
